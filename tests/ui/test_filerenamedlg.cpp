/*
 * Checks CFileRenameDlg, the dialog that collects a subject's details, at three levels. First, its
 * static identity-card derivation. Second, dialogs built directly from presets, an optional start
 * time, a user-type and city pair, and a RecordingPrompter. Third, a full import that asks through
 * WindowPrompter and stores the answer in the catalogue database. Fields are reached by object
 * name, which is the decimal form of each item id, and fillRequired supplies the values confirm
 * demands. Dialogs opened modally during the import are answered by a polling timer that is
 * started beforehand.
 */
#include "core/db/dbcontrol.h"
#include "core/import/importengine.h"
#include "core/recorder/recorderstate.h"
#include "support/importfakes.h"
#include "support/recordingfiles.h"
#include "support/recordingprompter.h"
#include "ui/ctrl/indentfyedit.h"
#include "ui/ctrl/intedit.h"
#include "ui/ctrl/nameedit.h"
#include "ui/ctrl/reportedit.h"
#include "ui/ctrl/teledit.h"
#include "ui/dialogs/filerenamedlg.h"
#include "ui/dialogs/guiprompter.h"
#include "ui/kui/layoutview.h"
#include "ui/kui/uiresources.h"
#include "ui/main/guigate.h"
#include "ui/main/windowprompter.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Warning ids expected from the dialog; the names say which check raises each one.
constexpr int kAllRequired = 4002;
constexpr int kStartLooksWrong = 4217;
constexpr int kStartInvalid = 4218;
// Recorder number written into the fake recorder's config file and also set as the fake account's
// bound value.
const QByteArray Number = "QTR-205A0012345";

// Looks up a child by its object name, the decimal item id. The result is null if no child has
// that name or the child is not a Field.
template <typename Field> Field* field(const CFileRenameDlg& dialog, int id)
{
    return dialog.findChild<Field*>(QString::number(id));
}

// Completes a 17-digit prefix with the check character the identity field computes.
QString withCheck(const QString& first17)
{
    return first17 + CIndentfyEdit::checkCharacter(first17);
}

// Fills every required field of a dialog whose location is open.
void fillRequired(const CFileRenameDlg& dialog)
{
    // The location is filled only when it is enabled. A disabled location already holds the
    // account's city, which confirm then stores. The identity card is left empty, and confirm
    // accepts that.
    auto* location = field<COwnerEdit>(dialog, CFileRenameDlg::Location);
    if (location->isEnabled())
        location->setFieldText(QStringLiteral("昆明"));
    field<CNameEdit>(dialog, CFileRenameDlg::Name)->setFieldText(QStringLiteral("张三"));
    field<CTelEdit>(dialog, CFileRenameDlg::Telephone)->setFieldText(QStringLiteral("13812345678"));
    field<CIntEdit>(dialog, CFileRenameDlg::Age)->setFieldText(QStringLiteral("45"));
}

// Answers the subject dialog, once it is the active modal window, the way `answer` says; message boxes
// that open meanwhile are closed.
void answerSubjectDialog(std::function<void(CFileRenameDlg&)> answer)
{
    // Heap-allocated and unparented, so it outlives this call and keeps firing while a modal
    // dialog is open. It deletes itself once the subject dialog is found.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer = std::move(answer)] {
        // Only LayoutDialog modals are handled. If nothing modal is active, or something else is,
        // the timer waits for the next tick.
        auto* dialog = qobject_cast<LayoutDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (auto* subject = qobject_cast<CFileRenameDlg*>(dialog)) {
            // The timer stops before answering, so answer runs only once even if it spins the
            // event loop.
            poll->stop();
            poll->deleteLater();
            answer(*subject);
            return;
        }
        // Any other LayoutDialog in front is rejected so that a later tick can reach the subject
        // dialog.
        dialog->reject();
    });
    poll->start();
}

} // namespace

class TestFileRenameDlg : public QObject
{
    Q_OBJECT

private:
    // Shows and activates the dialog, then waits until it is the active window so that key clicks
    // and focus changes reach it.
    static void activate(QWidget& dialog)
    {
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
    }

private Q_SLOTS:
    void initTestCase() { UiResources::instance().load(QStringLiteral("0"), QStringLiteral("zh_CN")); }

    void ageAndSexFromIdentityCard_data()
    {
        // The rows place the birth date at characters 7 to 14 and the sex digit at character 17.
        // Born 1980-06-15, on 2026-06-14 the age is 45, one day short of the birthday; on
        // 2026-06-15 it is 46. An odd 17th digit (3) gives sex code 1 and an even one (4) gives 2.
        // Born 1980-07-01, on 2026-06-30 the birthday has not yet come, so the age is 45.
        QTest::addColumn<QString>("number");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("sex");
        QTest::addColumn<int>("age");
        QTest::newRow("day before the birthday")
            << QStringLiteral("53010219800615003X") << QDate(2026, 6, 14) << 1 << 45;
        QTest::newRow("on the birthday") << QStringLiteral("53010219800615003X") << QDate(2026, 6, 15) << 1 << 46;
        QTest::newRow("even 17th digit") << QStringLiteral("530102198006150048") << QDate(2026, 12, 31) << 2 << 46;
        QTest::newRow("birthday in the next month")
            << QStringLiteral("530102198007010010") << QDate(2026, 6, 30) << 1 << 45;
    }
    void ageAndSexFromIdentityCard()
    {
        QFETCH(QString, number);
        QFETCH(QDate, today);
        QFETCH(int, sex);
        QFETCH(int, age);
        const auto derived = CFileRenameDlg::deriveFromIdentityCard(number, today);
        QVERIFY(derived);
        QCOMPARE(derived->sexCode, sex);
        QCOMPARE(derived->age, age);
        // Seventeen characters are not enough, and the derivation yields nothing.
        QVERIFY(!CFileRenameDlg::deriveFromIdentityCard(number.left(17), today));
    }

    // Leaving the identity-card field with 18 characters fills in sex and age.
    void identityCardFillsSexAndAge()
    {
        RecordingPrompter prompter;
        SubjectInfo presets;
        // The preset sex 1 must be overwritten: the number's 17th digit is 2, which is even, so
        // the combo must show the other entry.
        presets.sex = QStringLiteral("1");
        CFileRenameDlg dialog(presets, std::nullopt, {1, QString()}, prompter);
        activate(dialog);
        const QDate today = QDate::currentDate();
        // The birthday is today's month and day in 1980, so the age is exactly the year difference
        // whatever the date of the run.
        const QString number = withCheck(QStringLiteral("530102") + QStringLiteral("1980")
                                         + today.toString(QStringLiteral("MMdd")) + QStringLiteral("002"));
        auto* identity = field<CIndentfyEdit>(dialog, CFileRenameDlg::IdentityCard);
        identity->setFocus();
        identity->setFieldText(number);
        // Moving focus to the name field is what makes the identity field finish and the dialog
        // fill in sex and age.
        field<CNameEdit>(dialog, CFileRenameDlg::Name)->setFocus();
        QCOMPARE(field<QComboBox>(dialog, CFileRenameDlg::Sex)->currentText(), QStringLiteral("女性"));
        QCOMPARE(field<CIntEdit>(dialog, CFileRenameDlg::Age)->readText(), QString::number(today.year() - 1980));
    }

    void oldStartTimeWarns_data()
    {
        // age is seconds before now. Seven days and three hours passes. Eight days warns once with
        // kStartLooksWrong and an empty title. A start thirty days ahead does not warn.
        QTest::addColumn<qint64>("age"); // seconds before now
        QTest::addColumn<bool>("warns");
        QTest::newRow("7 days and some hours") << qint64(7 * 86400 + 3 * 3600) << false;
        QTest::newRow("8 days") << qint64(8 * 86400) << true;
        QTest::newRow("in the future") << qint64(-30 * 86400) << false;
    }
    void oldStartTimeWarns()
    {
        QFETCH(qint64, age);
        QFETCH(bool, warns);
        RecordingPrompter prompter;
        // Passing a start time makes the StartTime picker visible. The check runs when the dialog
        // is shown, hence the event pass before counting.
        CFileRenameDlg dialog({}, QDateTime::currentSecsSinceEpoch() - age, {1, QString()}, prompter);
        QVERIFY(dialog.view().isItemVisible(CFileRenameDlg::StartTime));
        dialog.show();
        QCoreApplication::processEvents();
        QCOMPARE(prompter.warningIds(), warns ? QList<int>{kStartLooksWrong} : QList<int>{});
        if (warns)
            QVERIFY(prompter.requests().at(0).title.isEmpty());
    }

    // A start before 1970 cannot be stored: refused by every way out; a date before 1900 reads as no
    // date, a valid one as its seconds.
    void startTimeChecks_data()
    {
        QTest::addColumn<QDateTime>("entered");
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::addColumn<qint64>("start");
        // A result of 0 means the dialog neither confirmed nor cancelled. The refusal raises
        // kStartInvalid and gives focus back to the picker.
        const QDateTime in1969(QDate(1969, 12, 31), QTime(12, 0));
        const QDateTime valid(QDate(2024, 3, 1), QTime(10, 0));
        QTest::newRow("1969, confirm") << in1969 << QStringLiteral("confirm") << 0 << qint64(0);
        QTest::newRow("1969, cancel") << in1969 << QStringLiteral("cancel") << 0 << qint64(0);
        QTest::newRow("1969, escape") << in1969 << QStringLiteral("escape") << 0 << qint64(0);
        QTest::newRow("1899, confirm") << QDateTime(QDate(1899, 5, 1), QTime(0, 0)) << QStringLiteral("confirm")
                                       << CFileRenameDlg::kConfirmed << qint64(0);
        QTest::newRow("valid, confirm") << valid << QStringLiteral("confirm") << CFileRenameDlg::kConfirmed
                                        << valid.toSecsSinceEpoch();
        QTest::newRow("valid, cancel") << valid << QStringLiteral("cancel") << CFileRenameDlg::kCancelled << qint64(0);
    }
    void startTimeChecks()
    {
        QFETCH(QDateTime, entered);
        QFETCH(QString, how);
        QFETCH(int, result);
        QFETCH(qint64, start);
        RecordingPrompter prompter;
        CFileRenameDlg dialog({}, QDateTime::currentSecsSinceEpoch(), {1, QString()}, prompter);
        activate(dialog);
        // Every required field is filled, so the start time is the only thing confirm can object
        // to.
        fillRequired(dialog);
        auto* picker = field<QDateTimeEdit>(dialog, CFileRenameDlg::StartTime);
        picker->setDateTime(entered);
        // Three ways out: calling confirm directly, a mouse click on the Cancel item, and Escape
        // sent to the dialog.
        if (how == QLatin1String("confirm"))
            dialog.confirm();
        else if (how == QLatin1String("cancel"))
            QTest::mouseClick(dialog.view().item(CFileRenameDlg::CancelButton), Qt::LeftButton);
        else
            QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(dialog.result(), result);
        if (result == 0) {
            QCOMPARE(prompter.warningIds(), QList<int>{kStartInvalid});
            QTRY_VERIFY(picker->hasFocus());
        } else {
            QCOMPARE(prompter.warningIds(), QList<int>{});
        }
        if (result == CFileRenameDlg::kConfirmed)
            QCOMPARE(dialog.startTime(), start);
    }

    void serviceTypeByUserType_data()
    {
        // userType and city form the account pair. entries is the service-type list shown, and
        // chosen is the index picked. The remaining columns are whether Location is editable and
        // what confirm must store. User types 4 and 3 get one entry each and a location fixed to
        // the city. Type 1 gets five entries, and choosing index 3 opens the location, which
        // fillRequired then fills.
        QTest::addColumn<int>("userType");
        QTest::addColumn<QString>("city");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<bool>("locationOpen");
        QTest::addColumn<QString>("serviceType");
        QTest::addColumn<QString>("location");
        const QStringList five{QStringLiteral("店铺体验"), QStringLiteral("社区活动"), QStringLiteral("租赁"),
                               QStringLiteral("云南"), QStringLiteral("服务卡")};
        QTest::newRow("general user") << 4 << QStringLiteral("杭州") << QStringList{QStringLiteral("用户自购")} << 0
                                      << false << QStringLiteral("0") << QStringLiteral("杭州");
        QTest::newRow("organisation user") << 3 << QStringLiteral("杭州") << QStringList{QStringLiteral("租赁")} << 0
                                           << false << QStringLiteral("3") << QStringLiteral("杭州");
        QTest::newRow("trial user chooses Yunnan")
            << 1 << QStringLiteral("杭州") << five << 3 << true << QStringLiteral("4") << QStringLiteral("昆明");
        // An account without a city could never confirm a fixed empty location.
        QTest::newRow("general user without a city") << 4 << QString() << QStringList{QStringLiteral("用户自购")} << 0
                                                     << true << QStringLiteral("0") << QStringLiteral("昆明");
    }
    void serviceTypeByUserType()
    {
        QFETCH(int, userType);
        QFETCH(QString, city);
        QFETCH(QStringList, entries);
        QFETCH(int, chosen);
        QFETCH(bool, locationOpen);
        QFETCH(QString, serviceType);
        QFETCH(QString, location);
        RecordingPrompter prompter;
        CFileRenameDlg dialog({}, std::nullopt, {userType, city}, prompter);
        activate(dialog);
        auto* types = field<QComboBox>(dialog, CFileRenameDlg::ServiceType);
        QStringList shown;
        for (int i = 0; i < types->count(); ++i)
            shown << types->itemText(i);
        QCOMPARE(shown, entries);
        types->setCurrentIndex(chosen);
        auto* locationField = field<COwnerEdit>(dialog, CFileRenameDlg::Location);
        QCOMPARE(locationField->isEnabled(), locationOpen);
        // Before filling, the location shows the account city whether it is open or not; in the
        // no-city row it is empty.
        QCOMPARE(locationField->readText(), city);
        fillRequired(dialog);
        dialog.confirm();
        QCOMPARE(dialog.result(), CFileRenameDlg::kConfirmed);
        QCOMPARE(dialog.subject().serviceType, serviceType);
        QCOMPARE(dialog.subject().location, location);
        // The dialog is built without a start time, so the StartTime item stays hidden.
        QVERIFY(!dialog.view().isItemVisible(CFileRenameDlg::StartTime));
    }

    void requiredFields_data()
    {
        // Each row empties one field of an otherwise complete form. The first four are refused
        // with kAllRequired, and focus moves to the emptied field. A ten-character identity card
        // is refused too, but not with kAllRequired.
        QTest::addColumn<int>("emptied");
        QTest::addColumn<int>("warning"); // 0: refused without a message of its own
        QTest::newRow("location") << int(CFileRenameDlg::Location) << kAllRequired;
        QTest::newRow("name") << int(CFileRenameDlg::Name) << kAllRequired;
        QTest::newRow("telephone") << int(CFileRenameDlg::Telephone) << kAllRequired;
        QTest::newRow("age") << int(CFileRenameDlg::Age) << kAllRequired;
        QTest::newRow("short identity card") << int(CFileRenameDlg::IdentityCard) << 0;
    }
    void requiredFields()
    {
        QFETCH(int, emptied);
        QFETCH(int, warning);
        RecordingPrompter prompter;
        CFileRenameDlg dialog({}, std::nullopt, {1, QString()}, prompter);
        activate(dialog);
        fillRequired(dialog);
        // Every emptied field is looked up as COwnerEdit, whatever its concrete type.
        auto* emptiedField = field<COwnerEdit>(dialog, emptied);
        emptiedField->setFieldText(emptied == CFileRenameDlg::IdentityCard ? QStringLiteral("5301021980") : QString());
        dialog.confirm();
        QCOMPARE(dialog.result(), 0);
        // A result of 0 and a visible dialog mean the form stays open for correction.
        QVERIFY(dialog.isVisible());
        if (warning != 0) {
            QCOMPARE(prompter.warningIds(), QList<int>{warning});
            QTRY_VERIFY(emptiedField->hasFocus());
        } else {
            QVERIFY(!prompter.warningIds().contains(kAllRequired));
        }
    }

    void keys_data()
    {
        // The key goes to the name field, not to the dialog. Enter reaches ConfirmButton, which
        // mainButton reports as the default, and the confirmed subject carries the name. After
        // Escape the name is empty.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::newRow("Enter confirms") << int(Qt::Key_Return) << CFileRenameDlg::kConfirmed;
        QTest::newRow("Escape cancels") << int(Qt::Key_Escape) << CFileRenameDlg::kCancelled;
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, result);
        RecordingPrompter prompter;
        CFileRenameDlg dialog({}, std::nullopt, {1, QString()}, prompter);
        QCOMPARE(dialog.mainButton(), int(CFileRenameDlg::ConfirmButton));
        activate(dialog);
        fillRequired(dialog);
        auto* name = field<CNameEdit>(dialog, CFileRenameDlg::Name);
        name->setFocus();
        QTest::keyClick(name, Qt::Key(key));
        QCOMPARE(dialog.result(), result);
        QCOMPARE(dialog.subject().name, result == CFileRenameDlg::kConfirmed ? QStringLiteral("张三") : QString());
    }

    // The upload page's entry: the dialog opens without blocking and answers once.
    void askAnswersOnce_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("closed") << false;
    }
    void askAnswersOnce()
    {
        QFETCH(bool, confirm);
        QWidget parent;
        parent.show();
        // Collects every callback answer, so a second call would show up as a second entry.
        QList<std::optional<SubjectInfo>> answers;
        CFileRenameDlg::ask(&parent, QStringLiteral("李四"), QString(),
                            [&answers](std::optional<SubjectInfo> subject) { answers.append(subject); });
        // ask returns at once, with the dialog parented to parent, already visible, and no answer
        // yet.
        auto* dialog = parent.findChild<CFileRenameDlg*>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(answers.isEmpty());
        QVERIFY(!dialog->view().isItemVisible(CFileRenameDlg::StartTime));
        QCOMPARE(field<CNameEdit>(*dialog, CFileRenameDlg::Name)->readText(), QStringLiteral("李四"));
        fillRequired(*dialog);
        // fillRequired overwrites the prefilled name, so it is put back to check that this value
        // reaches the answer.
        field<CNameEdit>(*dialog, CFileRenameDlg::Name)->setFieldText(QStringLiteral("李四"));
        // CloseButton answers with nullopt; ConfirmButton answers with the subject.
        const int button = confirm ? CFileRenameDlg::ConfirmButton : CFileRenameDlg::CloseButton;
        QTest::mouseClick(dialog->view().item(button), Qt::LeftButton);
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers.at(0).has_value(), confirm);
        if (confirm)
            QCOMPARE(answers.at(0)->name, QStringLiteral("李四"));
        // The dialog removes itself after answering, possibly later, hence QTRY. The count is
        // checked again so that removal adds no second answer.
        QTRY_VERIFY(!parent.findChild<CFileRenameDlg*>());
        QCOMPARE(answers.size(), 1);
    }

    // A poor recording: the page's warning stands above the buttons, whole in each language, and the
    // person may still upload: Enter confirms, Escape cancels. Without a warning there is no room taken.
    void uploadWarningLetsTheUploadGoOn_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("key");
        // Each of the three language codes is paired with Enter and with Escape, giving six rows.
        for (const char* language : {"0", "1", "2"}) {
            QTest::addRow("%s Enter", language) << QString::fromLatin1(language) << int(Qt::Key_Return);
            QTest::addRow("%s Escape", language) << QString::fromLatin1(language) << int(Qt::Key_Escape);
        }
    }
    void uploadWarningLetsTheUploadGoOn()
    {
        QFETCH(QString, language);
        QFETCH(int, key);
        UiResources::instance().load(language, QStringLiteral("zh_CN"));
        // Restores the default language even when a check fails and the test returns early.
        const auto restore =
            qScopeGuard([] { UiResources::instance().load(QStringLiteral("0"), QStringLiteral("zh_CN")); });
        // Text 4716 with its %s filled by 38; a later check proves that the number reaches the
        // label.
        const QString warning = UiResources::instance().text(4716).replace(QStringLiteral("%s"), QStringLiteral("38"));
        QWidget parent;
        parent.show();
        QList<std::optional<SubjectInfo>> answers;
        CFileRenameDlg::ask(&parent, QStringLiteral("李四"), warning,
                            [&answers](std::optional<SubjectInfo> subject) { answers.append(subject); });
        auto* dialog = parent.findChild<CFileRenameDlg*>();
        QVERIFY(dialog);
        QVERIFY(dialog->view().isItemVisible(CFileRenameDlg::UploadWarning));
        auto* label = field<QLabel>(*dialog, CFileRenameDlg::UploadWarning);
        QCOMPARE(label->text(), warning);
        QVERIFY(label->text().contains(QStringLiteral("38")));
        QCOMPARE(dialog->mainButton(), int(CFileRenameDlg::ConfirmButton));
        activate(*dialog);
        // heightForWidth at the current width must fit within the label's height, so no line of
        // the warning is cut off. On failure the message shows both numbers.
        QVERIFY2(label->heightForWidth(label->width()) <= label->height(),
                 qPrintable(QStringLiteral("%1 > %2").arg(label->heightForWidth(label->width())).arg(label->height())));
        const QRect warningArea(label->mapTo(dialog, QPoint()), label->size());
        const QWidget* confirmButton = dialog->view().item(CFileRenameDlg::ConfirmButton);
        // The warning's bottom edge, mapped into dialog coordinates, must lie above the confirm
        // button's top.
        QVERIFY(warningArea.bottom() < confirmButton->mapTo(dialog, QPoint()).y());
        fillRequired(*dialog);
        auto* name = field<CNameEdit>(*dialog, CFileRenameDlg::Name);
        name->setFocus();
        QTest::keyClick(name, Qt::Key(key));
        QCOMPARE(answers.size(), 1);
        // Enter answers with a subject and Escape with nullopt, exactly once either way.
        QCOMPARE(answers.at(0).has_value(), key == Qt::Key_Return);
    }
    void noWarningNoRoom()
    {
        // Visibility of UploadWarning follows its text: hidden when empty, shown after any text,
        // and hidden again when cleared.
        RecordingPrompter prompter;
        CFileRenameDlg dialog({}, std::nullopt, {1, QString()}, prompter);
        QVERIFY(!dialog.view().isItemVisible(CFileRenameDlg::UploadWarning));
        dialog.setUploadWarning(QStringLiteral("x"));
        QVERIFY(dialog.view().isItemVisible(CFileRenameDlg::UploadWarning));
        dialog.setUploadWarning(QString());
        QVERIFY(!dialog.view().isItemVisible(CFileRenameDlg::UploadWarning));
    }

    // An import asks through the window prompter; what the dialog is answered with reaches the
    // catalogue row (the person) and, in the merging import, the header (the corrected start).
    void subjectReachesTheCatalogue_data()
    {
        QTest::addColumn<bool>("merge");
        QTest::addColumn<bool>("withDialog");
        QTest::addColumn<QString>("person");
        QTest::newRow("plain") << false << true << QStringLiteral("王五");
        QTest::newRow("merge") << true << true << QStringLiteral("王五");
        // Without a dialog the question counts as cancelled: the import goes on without a person.
        QTest::newRow("no dialog") << false << false << QString();
    }
    void subjectReachesTheCatalogue()
    {
        QFETCH(bool, merge);
        QFETCH(bool, withDialog);
        QFETCH(QString, person);
        // root plays the recorder, with its config file and one recording. data holds the database
        // and program files. Both directories vanish with the test.
        QTemporaryDir root;
        QTemporaryDir data;
        QVERIFY(
            RecordingFiles::write(root.filePath(QStringLiteral("ecg_config.dat")), RecordingFiles::identity(Number)));
        // Start seconds written into the recording header; the plain import must store exactly
        // this time.
        const qint32 recorded = 1709287200;
        QVERIFY(RecordingFiles::write(
            root.filePath(QStringLiteral("20240301100000R.rcd")),
            RecordingFiles::file(RecordingFiles::header(12, 250, "100000000000", recorded), 60 * 500)));
        // The database and the recorder root are process-wide, so both are torn down or reset at
        // the end of the test.
        DbControl::DBInit(data.filePath(QStringLiteral("movira.db")));
        RecorderState::instance().setRoot(root.path());

        GuiGate gate;
        GuiPrompter boxes;
        // Warnings from fields inside the subject dialog go to this prompter, kept apart from the
        // GuiPrompter the window prompter is built with.
        RecordingPrompter fieldWarnings;
        WindowPrompter prompter(gate, boxes);
        if (withDialog) {
            // The window prompter hands each subject question to askSubject, passing on the
            // start-time pointer it receives.
            prompter.setSubjectDialog([&fieldWarnings](SubjectInfo& subject, qint64* startTime) {
                return CFileRenameDlg::askSubject(nullptr, fieldWarnings, subject, startTime);
            });
        }
        const QDateTime corrected(QDate(2024, 3, 2), QTime(8, 30));
        if (withDialog) {
            // Armed before the import starts, so the timer is already polling when the engine
            // opens the dialog.
            answerSubjectDialog([corrected](CFileRenameDlg& dialog) {
                fillRequired(dialog);
                field<CNameEdit>(dialog, CFileRenameDlg::Name)->setFieldText(QStringLiteral("王五"));
                // The picker is set only if it exists; only the merge row expects its value to be
                // stored.
                if (auto* picker = field<QDateTimeEdit>(dialog, CFileRenameDlg::StartTime))
                    picker->setDateTime(corrected);
                dialog.confirm();
            });
        }

        FakeRecorderAccount account;
        // Bound to the same number that the config file carries.
        account.bound = QString::fromLatin1(Number);
        RecordingObserver observer;
        RecordingUploadQueue uploads;
        ImportSettings settings;
        settings.dataRoot = data.path();
        settings.programDir = data.path() + QLatin1Char('/');
        settings.autoMerge = merge;
        {
            // The engine lives in its own scope so that it is destroyed, after wait, before the
            // database is read.
            ImportEngine engine(account, prompter, observer, uploads);
            // arrivalCheck must report 1. The import then runs until importInProgress turns false,
            // which is waited for up to 20 seconds.
            QCOMPARE(engine.arrivalCheck(settings), 1);
            QTRY_VERIFY_WITH_TIMEOUT(!RecorderState::instance().importInProgress(), 20000);
            engine.wait();
        }
        QString stored;
        QString storedStart;
        {
            // The query is scoped so that it is released before DBDeInit closes the connection.
            DbQuery q = DbControl::connection().execQuery(
                QStringLiteral("SELECT PersonName,t_starttime FROM LOCALDATAFILEINFO"));
            if (!q.eof()) {
                stored = q.getStringField(0);
                storedStart = q.getStringField(1);
            }
        }
        DbControl::DBDeInit();
        QCOMPARE(stored, person);
        // Merging stores the corrected start taken from the dialog, while the plain import keeps
        // the header's time. Both are formatted the way the column holds them.
        const QDateTime start = merge ? corrected : QDateTime::fromSecsSinceEpoch(recorded);
        QCOMPARE(storedStart, start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        // Clears the shared recorder root so that later tests start without it.
        RecorderState::instance().setRoot(QString());
    }
};

// Creates the QApplication the dialogs need and runs every private slot as a test.
QTEST_MAIN(TestFileRenameDlg)
#include "test_filerenamedlg.moc"
