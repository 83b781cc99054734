#include "core/common/appsettings.h"
#include "core/common/programpaths.h"
#include "core/data/currentuser.h"
#include "core/data/subjectinfo.h"
#include "core/data/userinformation.h"
#include "core/db/dbcontrol.h"
#include "core/recorder/recorderstate.h"
#include "core/service/passwordhash.h"
#include "support/recordingfiles.h"
#include "support/referenceservice.h"
#include "support/servicetarget.h"
#include "ui/dialogs/colorstatic.h"
#include "ui/kui/layoutdialog.h"
#include "ui/kui/layoutview.h"
#include "ui/kui/uiresources.h"
#include "ui/main/moviramaindlg.h"
#include "ui/main/windowprompter.h"
#include "ui/mainwindowtests.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <functional>

// What only a real window system with a window manager shows; run under
// tests/support/run-in-window-system. Dialogs open centred on the main window where the window manager
// put it, an empty recorder gives one warning at start and none after the window is rebuilt, and
// Escape closes a dialog but not the main window.

namespace {

using Text = Prompter::Text;

constexpr int kWarnButton = 3;
constexpr int kSettleMs = 200;
const QString kNoRecordings = QStringLiteral("设备中无心电监测文件");

// Where a widget stands as the X server has it: what the user sees, whatever Qt believes. Measured from
// its window, so that asking does not give a child widget a native window of its own.
QRect serverGeometry(const QWidget& widget)
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return {};
    const QWidget* window = widget.window();
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window->winId(), root, 0, 0), nullptr);
    if (!reply)
        return {};
    const QPoint origin(reply->dst_x, reply->dst_y);
    std::free(reply);
    return QRect(origin + widget.mapTo(window, QPoint(0, 0)), widget.size());
}

// One dialog as it opened: its message (boxes only) and where it and the main window stood on screen.
struct Opened
{
    QString message;
    QRect dialog;
    QRect owner;
};

// Watches for modal dialogs over `owner`; each, once the window system shows it, is recorded and then
// closed by `close`.
class DialogWatch : public QObject
{
public:
    DialogWatch(QWidget& owner, std::function<void(QDialog&)> close)
        : m_owner(owner)
        , m_close(std::move(close))
    {
        connect(&m_poll, &QTimer::timeout, this, &DialogWatch::poll);
        m_poll.start(20);
    }
    const QList<Opened>& opened() const { return m_opened; }

private:
    void poll()
    {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog == &m_owner || !dialog->windowHandle() || !dialog->windowHandle()->isExposed()
            || m_handled.contains(dialog)) {
            m_settling.invalidate();
            return;
        }
        // The window manager may still move a window it has just mapped: where it stands a moment later
        // is where the user sees it.
        if (!m_settling.isValid())
            m_settling.start();
        if (!m_settling.hasExpired(kSettleMs))
            return;
        m_settling.invalidate();
        m_handled.append(dialog);
        const auto* message = dialog->findChild<CColorStatic*>(QStringLiteral("11003"));
        m_opened.append({message ? message->text() : QString(), serverGeometry(*dialog), serverGeometry(m_owner)});
        m_close(*dialog);
    }

    QWidget& m_owner;
    std::function<void(QDialog&)> m_close;
    QTimer m_poll;
    QList<QPointer<QDialog>> m_handled;
    QList<Opened> m_opened;
    QElapsedTimer m_settling;
};

void pressEscape(QDialog& dialog)
{
    QTest::keyClick(&dialog, Qt::Key_Escape);
}

// How far the centres of a dialog and its owner lie apart on screen.
int offCentre(const Opened& opened)
{
    return (opened.dialog.center() - opened.owner.center()).manhattanLength();
}

QString describe(const Opened& opened)
{
    const auto rect = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    return QStringLiteral("dialog %1 over main window %2").arg(rect(opened.dialog), rect(opened.owner));
}

// Runs the event loop until `done` or the deadline; whether it is done.
bool waitFor(const std::function<bool()>& done, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QTest::qWait(20);
    return done();
}

} // namespace

class TestWindowPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(m_dir.isValid());
        MainWindowTests::openProgramFolder(m_dir);
    }
    void cleanupTestCase() { DbControl::DBDeInit(); }
    void cleanup() { MainWindowTests::forgetSession(); }

    // A dialog opened as the start-up read of the recorder opens its box, soon after the main window
    // was shown, stands centred on it. Where Qt learns a new window's position depends on how the
    // window manager's events interleave, so several windows are tried.
    void dialogsOpenCentredOnTheMainWindow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("warning box") << QStringLiteral("warn");
        QTest::newRow("question") << QStringLiteral("confirm");
        QTest::newRow("subject dialog") << QStringLiteral("subject");
    }

    void dialogsOpenCentredOnTheMainWindow()
    {
        QFETCH(QString, kind);
        for (int attempt = 0; attempt < 4; ++attempt) {
            CMoviraMainDlg window(MainWindowTests::quietOptions());
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // The window manager placed the main window away from the screen's corner.
            QVERIFY(!serverGeometry(window).topLeft().isNull());
            DialogWatch watch(window, &pressEscape);
            QTimer::singleShot(300, &window, [&window, kind] {
                if (kind == QLatin1String("warn")) {
                    window.prompter().warn(Text::ofId(4021), Text::ofId(Prompter::kTitleNotice),
                                           Text::ofId(Prompter::kButtonOk), 0);
                } else if (kind == QLatin1String("confirm")) {
                    window.prompter().confirm(Text::ofId(4110), Text::ofId(Prompter::kTitleNotice));
                } else {
                    SubjectInfo subject;
                    window.prompter().askSubject(subject, nullptr);
                }
            });
            QVERIFY(waitFor([&watch] { return !watch.opened().isEmpty(); }, 5000));
            const Opened& opened = watch.opened().constFirst();
            QVERIFY2(offCentre(opened) <= 4, qPrintable(describe(opened)));
            QVERIFY(waitFor([] { return !QApplication::activeModalWidget(); }, 5000));
        }
    }

    // A drop-down list of the main window (the date panel's hour list is one) opens at its field, soon
    // after the window was shown as well.
    void dropDownListOpensAtItsField()
    {
        for (int attempt = 0; attempt < 4; ++attempt) {
            CMoviraMainDlg window(MainWindowTests::quietOptions());
            auto* field = new QComboBox(&window);
            field->addItems({QStringLiteral("00"), QStringLiteral("01"), QStringLiteral("02")});
            field->setGeometry(400, 300, 60, 22);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QTest::qWait(300);
            field->showPopup();
            QWidget* list = field->view()->window();
            QVERIFY(QTest::qWaitForWindowExposed(list));
            QTest::qWait(kSettleMs);
            const QRect fieldOnScreen = serverGeometry(*field);
            const QRect listOnScreen = serverGeometry(*list);
            field->hidePopup();
            QVERIFY2(std::abs(listOnScreen.left() - fieldOnScreen.left()) <= 4
                         && listOnScreen.intersects(fieldOnScreen.adjusted(0, -30, 0, 30)),
                     qPrintable(QStringLiteral("list %1,%2 for the field at %3,%4")
                                    .arg(listOnScreen.x())
                                    .arg(listOnScreen.y())
                                    .arg(fieldOnScreen.x())
                                    .arg(fieldOnScreen.y())));
        }
    }

    // Started with an empty recorder plugged in and the automatic login: one warning, centred on the
    // main window. The window rebuilt after the settings were saved warns no more.
    void emptyRecorderWarnsOnceAtStart()
    {
        ReferenceService service;
        REQUIRE_REFERENCE_SERVICE(service, true);
        pointServiceClientAt(service.httpPort());
        QString hash;
        HashPassword(service.demoPassword(), hash);
        QTemporaryDir recorder;
        QVERIFY(RecordingFiles::write(recorder.filePath(QStringLiteral("ecg_config.dat")),
                                      RecordingFiles::identity("QTR-1010000042", "HW2.1 FW3.4")));
        const auto options = [&](bool autoLogin) {
            MainWindowOptions result;
            result.autoLogin = autoLogin;
            result.watchVolumes = false;
            result.recorderFolder = recorder.path();
            result.heartbeatQuery = [](UserInformation&) {};
            result.account.login = [](const LoginChoice&, QString&) { return 0; };
            result.account.autoLogin = [&service, hash](QString& message) {
                return UserInformation::create()->userLogin(service.demoUser(), hash, 0, 0, message);
            };
            return result;
        };
        const auto closeBox = [](QDialog& box) {
            if (auto* dialog = qobject_cast<LayoutDialog*>(&box))
                QTest::mouseClick(dialog->view().item(kWarnButton), Qt::LeftButton);
        };
        {
            CMoviraMainDlg window(options(true));
            window.show();
            DialogWatch watch(window, closeBox);
            QVERIFY(waitFor([] { return CurrentUser::get() != nullptr; }, 10000));
            // The start-up read (300 ms) and the login's read have both run well before this.
            QTest::qWait(1500);
            QCOMPARE(watch.opened().size(), 1);
            QCOMPARE(watch.opened().constFirst().message, kNoRecordings);
            QVERIFY2(offCentre(watch.opened().constFirst()) <= 4, qPrintable(describe(watch.opened().constFirst())));
        }
        CMoviraMainDlg rebuilt(options(false));
        rebuilt.show();
        DialogWatch watch(rebuilt, closeBox);
        QTest::qWait(1500);
        QCOMPARE(watch.opened().size(), 0);
    }

    // Escape ends the dialog in front; the main window behind it stays, and Escape there does nothing.
    void escapeClosesTheDialogNotTheMainWindow()
    {
        CMoviraMainDlg window(MainWindowTests::quietOptions());
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        DialogWatch watch(window, &pressEscape);
        int result = 0;
        QTimer::singleShot(0, &window, [&window, &result] {
            result = window.prompter().warn(Text::ofId(4021), Text::ofId(Prompter::kTitleNotice),
                                            Text::ofId(Prompter::kButtonOk), 0);
        });
        QVERIFY(waitFor([&result] { return result != 0; }, 5000));
        QCOMPARE(result, 2);
        QCOMPARE(watch.opened().size(), 1);
        QVERIFY(window.isVisible());
        QCOMPARE(window.result(), 0);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(window.isVisible());
        QCOMPARE(window.result(), 0);
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestWindowPlacement)
#include "window_placement.moc"
