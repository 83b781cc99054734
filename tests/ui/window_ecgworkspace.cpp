#include "core/ecg/dataprocess.h"
#include "platform/instancechannel.h"
#include "support/ecgtestfile.h"
#include "ui/ecg/pageecg.h"
#include "ui/ecg/wavectrl.h"
#include "ui/kui/layoutview.h"
#include "ui/main/moviramaindlg.h"
#include "ui/mainwindowtests.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <future>

// A recording named on the command line or handed over by a later start, in a real window system
// (run under tests/support/run-in-window-system): it shows in the ECG tab of the window once that is
// up, after a login under way, with the keyboard in the view, where End and Home go to its end and
// start; a recording handed over later brings the window to the front.

namespace {

constexpr int MainTabs = 10000;
constexpr int EcgTab = 0;
constexpr int SettingsTab = 4;

QString writeRecording(const QTemporaryDir& dir, const QString& name, int seconds)
{
    EcgTestFile file;
    file.endTime = file.startTime + seconds;
    file.fill(500 * seconds, 8, [](int f, int c) { return (f * (c + 2)) % 500 - 250; });
    const QString path = dir.filePath(name);
    return file.write(path) ? path : QString();
}

bool shows(const CMoviraMainDlg& window, const QString& path)
{
    const CPageEcg& page = *window.pageEcg();
    return page.reader() != nullptr && page.reader()->path() == path && page.waveCtrl()->view().data() != nullptr;
}

} // namespace

class WindowEcgWorkspace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        MainWindowTests::openProgramFolder(m_dir);
        m_long = writeRecording(m_dir, QStringLiteral("long.rcd"), 600);
        m_short = writeRecording(m_dir, QStringLiteral("short.rcd"), 120);
        QVERIFY(!m_long.isEmpty() && !m_short.isEmpty());
    }
    void cleanup() { MainWindowTests::forgetSession(); }

    void recordingOfTheCommandLineAnswersTheKeys()
    {
        MainWindowOptions options = MainWindowTests::quietOptions();
        options.recordingFile = m_long;
        CMoviraMainDlg window(std::move(options));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTRY_VERIFY_WITH_TIMEOUT(shows(window, m_long), 10000);
        QCOMPARE(window.view().currentTab(MainTabs), EcgTab);
        CWaveCtrl& wave = *window.pageEcg()->waveCtrl();
        // The keys go where the user's keyboard goes: the focus of the active window.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&wave));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QCOMPARE(wave.view().position(), wave.view().lastPosition());
        QVERIFY(wave.view().position() > 500 * 500);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        QCOMPARE(wave.view().position(), 0);
        // Escape in the view leaves the main window as it is.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(window.isVisible());
    }

    // The start's automatic login comes first (here it finds no account to log in); the recording
    // shows once it has ended.
    void recordingWaitsForTheLogin()
    {
        std::atomic<bool> release{false};
        MainWindowOptions options = MainWindowTests::quietOptions();
        options.autoLogin = true;
        options.account.login = [](const LoginChoice&, QString&) { return 0; };
        options.account.autoLogin = [&release](QString&) {
            while (!release.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return 0;
        };
        options.recordingFile = m_short;
        CMoviraMainDlg window(std::move(options));
        window.show();
        QTest::qWait(300);
        QVERIFY(window.pageEcg()->reader() == nullptr);
        release = true;
        QTRY_VERIFY_WITH_TIMEOUT(shows(window, m_short), 10000);
        QVERIFY(!window.accountWorkers().isBusy());
        QCOMPARE(window.view().currentTab(MainTabs), EcgTab);
    }

    // A later start hands its recording over: the window comes back from the task bar with it.
    void laterStartBringsTheWindowToTheFront()
    {
        CMoviraMainDlg window(MainWindowTests::quietOptions());
        InstanceChannel channel(m_dir.path() + QLatin1Char('/'), QStringLiteral("Orvito365"));
        QVERIFY(channel.listen());
        connect(&channel, &InstanceChannel::received, &window, &CMoviraMainDlg::openRecordingFromOutside);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.view().selectTab(MainTabs, SettingsTab);
        window.showMinimized();
        QTRY_VERIFY(window.isMinimized());

        std::future<bool> sent = std::async(std::launch::async, [this] {
            const InstanceChannel second(m_dir.path() + QLatin1Char('/'), QStringLiteral("Orvito365"));
            return second.send(m_short);
        });
        QTRY_VERIFY_WITH_TIMEOUT(shows(window, m_short), 10000);
        QVERIFY(sent.get());
        QCOMPARE(window.view().currentTab(MainTabs), EcgTab);
        QTRY_VERIFY(!window.isMinimized());
        QTRY_VERIFY(window.isActiveWindow());
    }

private:
    QTemporaryDir m_dir;
    QString m_long;
    QString m_short;
};

QTEST_MAIN(WindowEcgWorkspace)
#include "window_ecgworkspace.moc"
