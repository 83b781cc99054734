/*
 * Tests the user information dialog against a ReferenceService that init starts before every test
 * and logs into as the service's demo user, with the database and program directory in a temporary
 * directory. Each test builds a CUserInfoModifyDlg on the shared UserInformation and a
 * RecordingPrompter, waits until isBusy() turns false once the details are loaded, then edits
 * fields, presses buttons or keys and checks the prompts, focus and what the service holds
 * afterwards. Changes made on the service can outlast a test, which is why the password test sets
 * the demo password back and the recorder test may skip.
 */
#include "core/common/programpaths.h"
#include "core/data/currentuser.h"
#include "core/data/userinformation.h"
#include "core/db/dbcontrol.h"
#include "core/service/passwordhash.h"
#include "support/interfacelanguages.h"
#include "support/recordingprompter.h"
#include "support/referenceservice.h"
#include "support/servicetarget.h"
#include "ui/ctrl/owneredit.h"
#include "ui/dialogs/userinfomodifydlg.h"
#include "ui/kui/layoutdialog.h"
#include "ui/kui/layoutview.h"
#include "ui/kui/uiresources.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Item = CUserInfoModifyDlg::Item;

// HashPassword writes the digest into hash; login and password calls take digests, never plain
// passwords.
QString digest(const QString& password)
{
    QString hash;
    HashPassword(password, hash);
    return hash;
}

// Sends real key clicks into the field with this id, so the dialog sees the change as typing.
void type(CUserInfoModifyDlg& dialog, int id, const QString& text)
{
    QTest::keyClicks(dialog.field(id), text);
}

// The Modify button is enabled only while the current tab holds a change from the loaded values.
bool modifyEnabled(const CUserInfoModifyDlg& dialog)
{
    return dialog.view().isItemEnabled(Item::ModifyButton);
}

} // namespace

class TestUserInfoModifyDlg : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The program directory is set with a trailing slash.
        ProgramPaths::instance().setProgramDir(m_dir.path() + QLatin1Char('/'));
        DbControl::DBInit(m_dir.filePath(QStringLiteral("movira.db")));
        // An empty openError() means the database opened.
        QVERIFY(DbControl::openError().isEmpty());
        // Language "0" makes the Chinese literals in these tests, such as 未绑定, match.
        UiResources::instance().load(QStringLiteral("0"), QStringLiteral("zh_CN"));
    }
    void cleanupTestCase() { DbControl::DBDeInit(); }

    void init()
    {
        QVERIFY2(m_service.start(true), qPrintable(m_service.error()));
        // Points the service client at the port this run of the reference service listens on.
        pointServiceClientAt(m_service.httpPort());
        m_user = UserInformation::create();
        QString message;
        // userLogin returns 1 when the login succeeds; every test starts from this logged-in user.
        QCOMPARE(m_user->userLogin(m_service.demoUser(), digest(m_service.demoPassword()), 0, 0, message), 1);
    }
    void cleanup()
    {
        // The current user is released before the last shared reference to it is dropped and the
        // service stops.
        CurrentUser::release();
        m_user.reset();
        m_service.stop();
    }

    void openingShowsTheDetails()
    {
        RecordingPrompter prompter;
        CUserInfoModifyDlg dialog(m_user, prompter);
        dialog.show();
        // The dialog loads the details in the background; it is ready once isBusy() turns false.
        QTRY_VERIFY(!dialog.isBusy());
        QCOMPARE(dialog.field(Item::UserNumber)->readText(), m_service.demoUser());
        QCOMPARE(dialog.field(Item::Name)->readText(), m_user->name());
        QCOMPARE(dialog.field(Item::UserType)->readText(), m_user->userTypeText());
        // User number, ID card and recorder are read-only; the name can be edited.
        QVERIFY(!dialog.field(Item::UserNumber)->isEnabled());
        QVERIFY(!dialog.field(Item::IdCard)->isEnabled());
        QVERIFY(!dialog.field(Item::Recorder)->isEnabled());
        QVERIFY(dialog.field(Item::Name)->isEnabled());
        const QString recorder = m_user->deviceNumber();
        // A user without a recorder sees text 3003 instead of an empty field.
        QCOMPARE(dialog.field(Item::Recorder)->readText(),
                 recorder.isEmpty() ? UiResources::instance().text(3003) : recorder);
        // Nothing has changed yet, so Modify is disabled although it is the main button.
        QVERIFY(!modifyEnabled(dialog));
        QCOMPARE(dialog.mainButton(), int(Item::ModifyButton));
    }

    // One row per interface language, each with a language code and a locale.
    void footerLineFits_data() { InterfaceLanguages::addRows(); }
    void footerLineFits()
    {
        QFETCH(QString, language);
        QFETCH(QString, locale);
        UiResources::instance().load(language, locale);
        // A layout dialog on its own, without a user or service, to measure its footer in each
        // language.
        LayoutDialog dialog(213);
        dialog.show();
        // The footer line is found as the label whose text equals text 4611.
        const QString maker = UiResources::instance().text(4611);
        QLabel* line = nullptr;
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            if (label->text() == maker)
                line = label;
        }
        QVERIFY(line);
        // The label's preferred width must fit the width it was given; the failure message prints
        // both.
        QVERIFY2(line->sizeHint().width() <= line->width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(line->sizeHint().width()).arg(line->width())));
        QVERIFY(line->geometry().left() >= 0 && line->geometry().right() < dialog.width());
        // Language "0" is loaded again so the later tests compare against Chinese texts.
        UiResources::instance().load(QStringLiteral("0"), QStringLiteral("zh_CN"));
    }

    void unboundRecorderShowsNotBound()
    {
        QString message;
        // Passes empty strings in the first and eighth places and the current values elsewhere;
        // the query then re-reads the user, so deviceNumber shows what the service kept.
        QCOMPARE(m_user->userModify(QString(), m_user->name(), m_user->idCard(), m_user->phone(), m_user->email(),
                                    m_user->city(), m_user->address(), QString(), message),
                 1);
        QCOMPARE(m_user->userQuery(m_user->userNumber(), message), 1);
        if (!m_user->deviceNumber().isEmpty())
            QSKIP("the reference service keeps a recorder that was bound once");
        RecordingPrompter prompter;
        CUserInfoModifyDlg dialog(m_user, prompter);
        QTRY_VERIFY(!dialog.isBusy());
        // Language "0" loaded in initTestCase gives this literal for an unbound recorder.
        QCOMPARE(dialog.field(Item::Recorder)->readText(), QStringLiteral("未绑定"));
    }

    void undoingAChangeDisablesModify()
    {
        RecordingPrompter prompter;
        CUserInfoModifyDlg dialog(m_user, prompter);
        dialog.show();
        QTRY_VERIFY(!dialog.isBusy());
        dialog.field(Item::Name)->setFocus();
        // End moves the cursor past the name so the typed x is appended.
        QTest::keyClick(dialog.field(Item::Name), Qt::Key_End);
        type(dialog, Item::Name, QStringLiteral("x"));
        QVERIFY(modifyEnabled(dialog));
        // Removing the x restores the loaded name, so Modify turns off again: the dialog compares
        // with the loaded values rather than counting edits.
        QTest::keyClick(dialog.field(Item::Name), Qt::Key_Backspace);
        QVERIFY(!modifyEnabled(dialog));
        // The other tab has its own changes.
        type(dialog, Item::Name, QStringLiteral("x"));
        // The name still differs, yet Modify is off on the password tab until one of its own
        // fields changes.
        dialog.view().selectTab(Item::Tabs, CUserInfoModifyDlg::PasswordTab);
        QVERIFY(!modifyEnabled(dialog));
        type(dialog, Item::OldPassword, QStringLiteral("1"));
        QVERIFY(modifyEnabled(dialog));
    }

    void modifiesTheDetails()
    {
        RecordingPrompter prompter;
        CUserInfoModifyDlg dialog(m_user, prompter);
        dialog.show();
        QTRY_VERIFY(!dialog.isBusy());
        // setFieldText also counts as a change and enables Modify.
        dialog.field(Item::City)->setFieldText(QStringLiteral("杭州"));
        dialog.field(Item::Address)->setFieldText(QStringLiteral("西湖路2号"));
        QVERIFY(modifyEnabled(dialog));
        QTest::mouseClick(dialog.view().item(Item::ModifyButton), Qt::LeftButton);
        // The save runs in the background, so the dialog is busy right after the click and may
        // take up to 20 seconds.
        QVERIFY(dialog.isBusy());
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isBusy(), 20000);
        // Said that it was saved.
        QCOMPARE(prompter.warningIds(), QList<int>{4602});
        QVERIFY(dialog.isVisible());
        // After the save the new values become the baseline, so Modify is off and the dialog stays
        // open.
        QVERIFY(!modifyEnabled(dialog));
        // The service holds the new details, and the dialog shows what it read back.
        auto fresh = UserInformation::create();
        QString message;
        // A fresh login reads the details back from the service, not from the dialog's user.
        QCOMPARE(fresh->userLogin(m_service.demoUser(), digest(m_service.demoPassword()), 0, 0, message), 1);
        QCOMPARE(fresh->city(), QStringLiteral("杭州"));
        QCOMPARE(fresh->address(), QStringLiteral("西湖路2号"));
        QCOMPARE(dialog.field(Item::City)->readText(), QStringLiteral("杭州"));
    }

    void requiredDetailWarns()
    {
        RecordingPrompter prompter;
        CUserInfoModifyDlg dialog(m_user, prompter);
        dialog.show();
        QTRY_VERIFY(!dialog.isBusy());
        // Emptying a required field still enables Modify; modify() then warns with 4002, puts
        // focus on City and starts no request.
        dialog.field(Item::City)->setFieldText(QString());
        QVERIFY(modifyEnabled(dialog));
        dialog.modify();
        QCOMPARE(prompter.warningIds(), QList<int>{4002});
        QCOMPARE(dialog.focusWidget(), dialog.field(Item::City));
        QVERIFY(!dialog.isBusy());
    }

    // Each row gives the three typed passwords, the warning id expected and the field that must
    // receive focus.
    void passwordChecks_data()
    {
        QTest::addColumn<QString>("oldPassword");
        QTest::addColumn<QString>("newPassword");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<int>("warning");
        QTest::addColumn<int>("focus");
        QTest::newRow("only the old") << QStringLiteral("123456") << QString() << QString() << 4002
                                      << int(Item::NewPassword);
        // A four-character old password fails with 4002 even though the new password and its
        // confirmation match.
        QTest::newRow("old too short") << QStringLiteral("1234") << QStringLiteral("654321") << QStringLiteral("654321")
                                       << 4002 << int(Item::OldPassword);
        QTest::newRow("no confirmation") << QStringLiteral("123456") << QStringLiteral("654321") << QString() << 4002
                                         << int(Item::Confirmation);
        // Two differing new passwords give 4003 rather than 4002.
        QTest::newRow("differ") << QStringLiteral("123456") << QStringLiteral("654321") << QStringLiteral("654322")
                                << 4003 << int(Item::Confirmation);
    }
    void passwordChecks()
    {
        QFETCH(QString, oldPassword);
        QFETCH(QString, newPassword);
        QFETCH(QString, confirmation);
        QFETCH(int, warning);
        QFETCH(int, focus);
        RecordingPrompter prompter;
        CUserInfoModifyDlg dialog(m_user, prompter);
        dialog.show();
        QTRY_VERIFY(!dialog.isBusy());
        dialog.view().selectTab(Item::Tabs, CUserInfoModifyDlg::PasswordTab);
        type(dialog, Item::OldPassword, oldPassword);
        type(dialog, Item::NewPassword, newPassword);
        type(dialog, Item::Confirmation, confirmation);
        // Typing may have prompted nothing, but any earlier prompt is cleared so only modify()'s
        // warnings are compared.
        prompter.clear();
        dialog.modify();
        QCOMPARE(prompter.warningIds(), QList<int>{warning});
        QCOMPARE(dialog.focusWidget(), dialog.field(focus));
        QVERIFY(!dialog.isBusy());
    }

    void changesThePassword_data()
    {
        QTest::addColumn<bool>("rightOld");
        QTest::newRow("right old password") << true;
        QTest::newRow("wrong old password") << false;
    }
    void changesThePassword()
    {
        QFETCH(bool, rightOld);
        const QString oldPassword = rightOld ? m_service.demoPassword() : QStringLiteral("000000");
        // Guards the wrong case: the guessed old password must differ from the real one.
        QVERIFY(m_service.demoPassword() != QLatin1String("000000"));
        RecordingPrompter prompter;
        CUserInfoModifyDlg dialog(m_user, prompter);
        dialog.show();
        QTRY_VERIFY(!dialog.isBusy());
        dialog.view().selectTab(Item::Tabs, CUserInfoModifyDlg::PasswordTab);
        type(dialog, Item::OldPassword, oldPassword);
        type(dialog, Item::NewPassword, QStringLiteral("246810"));
        type(dialog, Item::Confirmation, QStringLiteral("246810"));
        dialog.modify();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isBusy(), 20000);
        QString message;
        const QString loginPassword = rightOld ? QStringLiteral("246810") : m_service.demoPassword();
        // The login succeeds with the new password after a right change and with the demo password
        // after a wrong one, so a refused change leaves the service's password as it was.
        QCOMPARE(UserInformation::create()->userLogin(m_service.demoUser(), digest(loginPassword), 0, 0, message), 1);
        if (rightOld) {
            QCOMPARE(prompter.warningIds(), QList<int>{4603});
            // The password fields are emptied again.
            QVERIFY(dialog.field(Item::OldPassword)->text().isEmpty());
            QVERIFY(!modifyEnabled(dialog));
            // Put the demo password back for the next test.
            QCOMPARE(m_user->userUpdatePassword(QString(), digest(QStringLiteral("246810")),
                                                digest(m_service.demoPassword()), message),
                     1);
        } else {
            // A refused change gives one prompt with a literal message, and the six typed
            // characters stay in the old password field.
            QCOMPARE(prompter.requests().size(), 1);
            QVERIFY(!prompter.requests().constFirst().message.literal.isEmpty());
            QVERIFY(dialog.field(Item::OldPassword)->text().size() == 6);
        }
    }

    void cancellingAChangeAsks_data()
    {
        // save is the answer the prompter gives to the confirmation.
        QTest::addColumn<bool>("save");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void cancellingAChangeAsks()
    {
        QFETCH(bool, save);
        const QString before = m_user->city();
        RecordingPrompter prompter;
        prompter.setConfirmAnswer(save);
        CUserInfoModifyDlg dialog(m_user, prompter);
        dialog.show();
        QTRY_VERIFY(!dialog.isBusy());
        dialog.field(Item::City)->setFieldText(QStringLiteral("苏州"));
        // Escape with an unsaved change asks first: a confirmation with text 4010 and the notice
        // title.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(prompter.requests().size(), 1);
        QVERIFY(prompter.requests().constFirst().confirmation);
        QCOMPARE(prompter.requests().constFirst().message, Prompter::Text::ofId(4010));
        QCOMPARE(prompter.requests().constFirst().title, Prompter::Text::ofId(Prompter::kTitleNotice));
        // The dialog closes either way; after yes it first saves, so it reports kSaved, shows 4602
        // and the service holds the new city, while after no it reports kClosed and the city stays
        // as before.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 20000);
        QCOMPARE(dialog.result(), save ? CUserInfoModifyDlg::kSaved : CUserInfoModifyDlg::kClosed);
        QCOMPARE(prompter.warningIds(), save ? QList<int>{4602} : QList<int>{});
        auto fresh = UserInformation::create();
        QString message;
        QCOMPARE(fresh->userLogin(m_service.demoUser(), digest(m_service.demoPassword()), 0, 0, message), 1);
        QCOMPARE(fresh->city(), save ? QStringLiteral("苏州") : before);
    }

    void cancellingWithoutAChangeCloses()
    {
        RecordingPrompter prompter;
        CUserInfoModifyDlg dialog(m_user, prompter);
        dialog.show();
        QTRY_VERIFY(!dialog.isBusy());
        // Without a change, Cancel closes the dialog at once, with no prompt and no wait.
        QTest::mouseClick(dialog.view().item(Item::CancelButton), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), CUserInfoModifyDlg::kClosed);
        QVERIFY(prompter.requests().isEmpty());
    }

private:
    QTemporaryDir m_dir;
    // Restarted in init and stopped in cleanup for every test.
    ReferenceService m_service;
    // Shared with each dialog; created and logged in by init, reset by cleanup.
    std::shared_ptr<UserInformation> m_user;
};

QTEST_MAIN(TestUserInfoModifyDlg)
#include "test_userinfomodifydlg.moc"
