/*
 * Drives the user login dialog through its widgets against a real database kept in a temporary
 * directory. Each test first replaces the whole login history with fixed rows through insertRows,
 * then builds a CUserLoginDlg from a preset user number and a RecordingPrompter. It then reads
 * back the combo box entries, the two check items of the layout view and whether the password
 * field holds a stored password. Prompts are recorded rather than shown, so a test can assert that
 * no notice appeared. Building a second dialog on the same database is how tests check what an
 * action wrote or deleted.
 */
#include "core/common/programpaths.h"
#include "core/db/dbcontrol.h"
#include "core/service/passwordhash.h"
#include "support/recordingprompter.h"
#include "ui/ctrl/pwedit.h"
#include "ui/dialogs/userlogindlg.h"
#include "ui/kui/layoutview.h"
#include "ui/kui/uiresources.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One loginuser row: user, password, default, save-password, auto-login, last login time.
struct Row
{
    // The six fields are bound in this order to the six positional placeholders of the insert, so
    // their order must follow the table's column order.
    int user;
    QString password;
    // Flags are stored as 0 or 1.
    int isDefault;
    int save;
    int autoLogin;
    // Last login time; among the users that are not the default, the opening rows expect later
    // times to be listed first.
    QString time;
};

// Serves as a remembered password in some rows and as the value typedPasswordIsHashed expects the
// dialog to send once 123456 has been typed.
const QString kDigest = QStringLiteral("8d969eef6ecad3c29a3a629280e686cf0c3f5d5a86aff3ca12020c923adc6c92");

// Three users: 222 is the default, 333 logged in last, 111 first; 333 has auto-login without a
// remembered password.
QList<Row> threeUsers()
{
    // Neither insertion order nor time order alone gives the expected list 222, 333, 111: 222 has
    // the oldest time but is the default, so it comes first, then 333 (2015) ahead of 111 (2014).
    // 222 remembers a 64-character stored password and 333 remembers none.
    return {
        {111, kDigest, 0, 1, 0, QStringLiteral("2014-01-01 10:00:00")},
        {222, QStringLiteral("b").repeated(64), 1, 1, 1, QStringLiteral("2013-01-01 10:00:00")},
        {333, QString(), 0, 0, 1, QStringLiteral("2015-01-01 10:00:00")},
    };
}

void insertRows(const QList<Row>& rows)
{
    // Deletes every row first, so each test sees exactly the given rows and an empty list leaves
    // an empty history.
    DbControl::connection().execDML(QStringLiteral("DELETE FROM loginuser;"));
    for (const Row& row : rows) {
        // The insert names no columns, so it relies on loginuser having exactly these six columns
        // in this order; the placeholders are bound from index 1.
        DbStatement insert =
            DbControl::connection().compileStatement(QStringLiteral("INSERT INTO loginuser VALUES(?, ?, ?, ?, ?, ?)"));
        insert.bind(1, row.user);
        insert.bind(2, row.password);
        insert.bind(3, row.isDefault);
        insert.bind(4, row.save);
        insert.bind(5, row.autoLogin);
        insert.bind(6, row.time);
        insert.execDML();
    }
}

// Returns the combo box texts in display order; the tests compare them as whole lists.
QStringList items(const CUserLoginDlg& dialog)
{
    QStringList result;
    for (int i = 0; i < dialog.userBox()->count(); ++i)
        result.append(dialog.userBox()->itemText(i));
    return result;
}

// Reads the check state of a layout view item by its id, such as RememberPassword or AutoLogin.
bool checked(const CUserLoginDlg& dialog, int id)
{
    return dialog.view().itemCheck(id);
}

} // namespace

// Lets QTest keep a QList<Row> in a data column; addColumn for this type needs the declaration.
Q_DECLARE_METATYPE(QList<Row>)

class TestUserLoginDlg : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all tests: the program directory, the database file and the zh_CN texts are
    // shared by every test, and only the login rows change between them.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The program directory is given with a trailing slash.
        ProgramPaths::instance().setProgramDir(m_dir.path() + QLatin1Char('/'));
        DbControl::DBInit(m_dir.filePath(QStringLiteral("movira.db")));
        QVERIFY(DbControl::openError().isEmpty());
        // clearingOneUsersHistory compares a prompt with one of the zh_CN texts loaded here,
        // literally.
        UiResources::instance().load(QStringLiteral("0"), QStringLiteral("zh_CN"));
    }
    // Closes the database opened in initTestCase once all tests have run.
    void cleanupTestCase() { DbControl::DBDeInit(); }

    // Each row gives the history, the preset user number and the expected list, selected index,
    // check states and whether a stored password is shown.
    void opening_data()
    {
        QTest::addColumn<QList<Row>>("rows");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QStringList>("expectedItems");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("remember");
        QTest::addColumn<bool>("autoLogin");
        QTest::addColumn<bool>("storedPassword");

        // Expected order for threeUsers: the default user first, then the latest login.
        const QStringList ordered{QStringLiteral("222"), QStringLiteral("333"), QStringLiteral("111")};
        // No history and no preset gives an empty list, index -1 and nothing checked.
        QTest::newRow("empty history") << QList<Row>() << QString() << QStringList() << -1 << false << false << false;
        QTest::newRow("default user first") << threeUsers() << QString() << ordered << 0 << true << true << true;
        QTest::newRow("preset in history")
            << threeUsers() << QStringLiteral("111") << ordered << 2 << true << false << true;
        // 333's row has auto-login without a saved password, and the dialog shows both flags
        // exactly as stored: remember off, auto-login on, no stored password.
        QTest::newRow("preset with auto-login only")
            << threeUsers() << QStringLiteral("333") << ordered << 1 << false << true << false;
        // A preset that is missing from the history is appended after the stored users, so it
        // lands at index 3 with nothing checked.
        QTest::newRow("preset not in history")
            << threeUsers() << QStringLiteral("999") << (ordered + QStringList{QStringLiteral("999")}) << 3 << false
            << false << false;
        // With an empty history the preset is the only entry, at index 0.
        QTest::newRow("preset, empty history") << QList<Row>() << QStringLiteral("999")
                                               << QStringList{QStringLiteral("999")} << 0 << false << false << false;
    }

    void opening()
    {
        QFETCH(QList<Row>, rows);
        QFETCH(QString, preset);
        QFETCH(QStringList, expectedItems);
        QFETCH(int, selected);
        // The dialog reads the history when it is constructed, so the rows must be in place before
        // it is built.
        insertRows(rows);
        RecordingPrompter prompter;
        CUserLoginDlg dialog(preset, prompter);
        QCOMPARE(items(dialog), expectedItems);
        QCOMPARE(dialog.userBox()->currentIndex(), selected);
        QTEST(checked(dialog, CUserLoginDlg::RememberPassword), "remember");
        QTEST(checked(dialog, CUserLoginDlg::AutoLogin), "autoLogin");
        QTEST(dialog.passwordField()->hasStoredPassword(), "storedPassword");
    }

    // Changing the current index must reload both check items and the stored password from the
    // newly chosen row; moving from 333 to 111 flips all three.
    void selectingAnotherUser()
    {
        insertRows(threeUsers());
        RecordingPrompter prompter;
        CUserLoginDlg dialog(QString(), prompter);
        dialog.userBox()->setCurrentIndex(1); // 333: auto-login without a remembered password
        QVERIFY(!checked(dialog, CUserLoginDlg::RememberPassword));
        QVERIFY(checked(dialog, CUserLoginDlg::AutoLogin));
        QVERIFY(!dialog.passwordField()->hasStoredPassword());
        dialog.userBox()->setCurrentIndex(2);
        QVERIFY(checked(dialog, CUserLoginDlg::RememberPassword));
        QVERIFY(!checked(dialog, CUserLoginDlg::AutoLogin));
        QVERIFY(dialog.passwordField()->hasStoredPassword());
    }

    // Completion against the history: 12 matches only 12345, and the completed tail 345 stays
    // selected so that the next key replaces it.
    void autoCompletion()
    {
        insertRows({{12345, kDigest, 0, 1, 1, QStringLiteral("2014-01-01 10:00:00")},
                    {34, QString(), 0, 0, 0, QStringLiteral("2015-01-01 10:00:00")}});
        RecordingPrompter prompter;
        CUserLoginDlg dialog(QString(), prompter);
        dialog.show();
        QLineEdit* edit = dialog.userBox()->lineEdit();
        // Empties the preselected entry first; an empty text matches no row, so remember goes off.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QVERIFY(!checked(dialog, CUserLoginDlg::RememberPassword));
        QTest::keyClicks(edit, QStringLiteral("12"));
        QCOMPARE(edit->text(), QStringLiteral("12345"));
        QCOMPARE(edit->selectedText(), QStringLiteral("345"));
        QVERIFY(checked(dialog, CUserLoginDlg::RememberPassword));
        QVERIFY(checked(dialog, CUserLoginDlg::AutoLogin));
        QVERIFY(dialog.passwordField()->hasStoredPassword());
        // Deleting the completed tail takes the remembered choices away.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), QStringLiteral("12"));
        QVERIFY(!checked(dialog, CUserLoginDlg::RememberPassword));
        QVERIFY(!checked(dialog, CUserLoginDlg::AutoLogin));
        QVERIFY(!dialog.passwordField()->hasStoredPassword());
        // A number no entry starts with completes nothing.
        QTest::keyClicks(edit, QStringLiteral("9"));
        QCOMPARE(edit->text(), QStringLiteral("129"));
    }

    // A remembered password is already in stored form and goes into choice() unchanged, not hashed
    // a second time; login() with every field present confirms without any prompt.
    void rememberedPasswordPassedUnchanged()
    {
        insertRows(threeUsers());
        RecordingPrompter prompter;
        CUserLoginDlg dialog(QStringLiteral("222"), prompter);
        dialog.login();
        QCOMPARE(dialog.result(), CUserLoginDlg::kConfirmed);
        QCOMPARE(dialog.choice().userNumber, QStringLiteral("222"));
        QCOMPARE(dialog.choice().password, QStringLiteral("b").repeated(64));
        QCOMPARE(dialog.choice().savePassword, 1);
        QCOMPARE(dialog.choice().autoLogin, 1);
        QVERIFY(prompter.requests().isEmpty());
    }

    // With an empty history and preset 555, the typed 123456 reaches choice() as kDigest, and both
    // flags stay 0 because nothing was ticked.
    void typedPasswordIsHashed()
    {
        insertRows({});
        RecordingPrompter prompter;
        CUserLoginDlg dialog(QStringLiteral("555"), prompter);
        dialog.show();
        QTest::keyClicks(dialog.passwordField(), QStringLiteral("123456"));
        dialog.login();
        QCOMPARE(dialog.result(), CUserLoginDlg::kConfirmed);
        QCOMPARE(dialog.choice().password, kDigest);
        QCOMPARE(dialog.choice().savePassword, 0);
        QCOMPARE(dialog.choice().autoLogin, 0);
    }

    // Rows give the preset, the typed password and whether warning 4002 is expected.
    void missingFieldsStayOpen_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("allRequired");
        // No preset and no password at all.
        QTest::newRow("no user number") << QString() << QString() << true;
        // The password field refuses by itself (its own warning comes when it loses the focus).
        QTest::newRow("short password") << QStringLiteral("555") << QStringLiteral("123") << false;
        QTest::newRow("no password") << QStringLiteral("555") << QString() << true;
    }

    void missingFieldsStayOpen()
    {
        QFETCH(QString, preset);
        QFETCH(QString, typed);
        QFETCH(bool, allRequired);
        insertRows({});
        RecordingPrompter prompter;
        CUserLoginDlg dialog(preset, prompter);
        dialog.show();
        QTest::keyClicks(dialog.passwordField(), typed);
        dialog.login();
        // A result of 0 shows that login() left the dialog unfinished.
        QCOMPARE(dialog.result(), 0);
        QCOMPARE(prompter.warningIds().contains(4002), allRequired);
    }

    // The coupling rules: ticking auto-login also ticks remember, and unticking remember also
    // unticks auto-login; the other two clicks change only the box that was clicked.
    void checkBoxCoupling_data()
    {
        QTest::addColumn<bool>("rememberBefore");
        QTest::addColumn<bool>("autoBefore");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<bool>("rememberAfter");
        QTest::addColumn<bool>("autoAfter");
        QTest::newRow("auto-login needs remember") << false << false << int(CUserLoginDlg::AutoLogin) << true << true;
        QTest::newRow("forgetting stops auto-login")
            << true << true << int(CUserLoginDlg::RememberPassword) << false << false;
        QTest::newRow("remember alone") << false << false << int(CUserLoginDlg::RememberPassword) << true << false;
        QTest::newRow("auto-login off keeps remember")
            << true << true << int(CUserLoginDlg::AutoLogin) << true << false;
    }

    void checkBoxCoupling()
    {
        QFETCH(int, clicked);
        QFETCH(bool, rememberBefore);
        QFETCH(bool, autoBefore);
        insertRows({});
        RecordingPrompter prompter;
        CUserLoginDlg dialog(QString(), prompter);
        dialog.show();
        // In every row the start states already obey the coupling, so setting them one after the
        // other cannot trip it; only the mouse click is meant to.
        dialog.view().setItemCheck(CUserLoginDlg::RememberPassword, rememberBefore);
        dialog.view().setItemCheck(CUserLoginDlg::AutoLogin, autoBefore);
        QTest::mouseClick(dialog.view().item(clicked), Qt::LeftButton);
        QTEST(checked(dialog, CUserLoginDlg::RememberPassword), "rememberAfter");
        QTEST(checked(dialog, CUserLoginDlg::AutoLogin), "autoAfter");
    }

    // Backspace edits 222 in place, which drops its stored password and auto-login. Clicking row 0
    // of the popup then picks the index that is still current, so the dialog must restore that
    // row's choices even though the index does not change.
    void pickingTheEditedEntryAgainRestoresIt()
    {
        insertRows(threeUsers());
        RecordingPrompter prompter;
        CUserLoginDlg dialog(QString(), prompter);
        dialog.show();
        QComboBox* box = dialog.userBox();
        QCOMPARE(box->currentText(), QStringLiteral("222"));
        QTest::keyClick(box->lineEdit(), Qt::Key_Backspace);
        QVERIFY(!dialog.passwordField()->hasStoredPassword());
        QVERIFY(!checked(dialog, CUserLoginDlg::AutoLogin));
        // The user opens the list and picks 222, the entry that is still the current one.
        box->showPopup();
        QAbstractItemView* list = box->view();
        // The popup appears asynchronously, hence the retrying wait before clicking the centre of
        // the first row.
        QTRY_VERIFY(list->isVisible());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(box->model()->index(0, 0)).center());
        QCOMPARE(box->currentText(), QStringLiteral("222"));
        QVERIFY(dialog.passwordField()->hasStoredPassword());
        QVERIFY(checked(dialog, CUserLoginDlg::RememberPassword));
        QVERIFY(checked(dialog, CUserLoginDlg::AutoLogin));
    }

    // Enter wherever the focus is logs in; it never deletes the login history of the typed user.
    void enterLogsIn_data()
    {
        QTest::addColumn<int>("focus");
        QTest::newRow("user number") << int(CUserLoginDlg::UserNumber);
        QTest::newRow("password") << int(CUserLoginDlg::Password);
        QTest::newRow("remember password") << int(CUserLoginDlg::RememberPassword);
        QTest::newRow("automatic login") << int(CUserLoginDlg::AutoLogin);
        QTest::newRow("clear history button") << int(CUserLoginDlg::ClearHistory);
    }

    // Enter is sent from each focus position in turn; in every case the dialog must confirm with
    // the typed user 111.
    void enterLogsIn()
    {
        QFETCH(int, focus);
        insertRows(threeUsers());
        RecordingPrompter prompter;
        CUserLoginDlg dialog(QString(), prompter);
        dialog.show();
        // setFocus gives a widget keyboard focus only once its window is active.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QLineEdit* user = dialog.userBox()->lineEdit();
        // Selecting all lets the typed 111 replace the preselected 222.
        user->selectAll();
        QTest::keyClicks(user, QStringLiteral("111"));
        QTest::keyClicks(dialog.passwordField(), QStringLiteral("123456"));
        // UserNumber is the combo's line edit; every other id names a view item.
        QWidget* target = focus == CUserLoginDlg::UserNumber ? user : dialog.view().item(focus);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        QCOMPARE(dialog.result(), CUserLoginDlg::kConfirmed);
        QCOMPARE(dialog.choice().userNumber, QStringLiteral("111"));
        // No prompt means Enter on the clear-history button did not run clearHistory, which
        // prompts both for a stored user and for one without a row.
        QVERIFY(prompter.requests().isEmpty());
        // A new dialog rereads the database, so finding 111 in its list proves that row survived.
        CUserLoginDlg reopened(QString(), prompter);
        QVERIFY(items(reopened).contains(QStringLiteral("111")));
    }

    // Escape closes the dialog without logging in and leaves the history as it was.
    void escapeCloses()
    {
        insertRows(threeUsers());
        RecordingPrompter prompter;
        CUserLoginDlg dialog(QStringLiteral("111"), prompter);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTest::keyClicks(dialog.passwordField(), QStringLiteral("123456"));
        QTest::keyClick(dialog.passwordField(), Qt::Key_Escape);
        // Escape ends the dialog with kClosed and not with kConfirmed.
        QCOMPARE(dialog.result(), CUserLoginDlg::kClosed);
        QVERIFY(dialog.isHidden());
        QVERIFY(prompter.requests().isEmpty());
        CUserLoginDlg reopened(QString(), prompter);
        // All three stored users are still listed when the dialog is opened again.
        QCOMPARE(items(reopened).size(), 3);
    }

    void clearingOneUsersHistory()
    {
        insertRows(threeUsers());
        RecordingPrompter prompter;
        CUserLoginDlg dialog(QStringLiteral("111"), prompter);
        // Deletes only the row of the user number in the box, here the preset 111, and reports
        // success with one prompt.
        dialog.clearHistory();
        QCOMPARE(prompter.requests().size(), 1);
        // The literal is one of the zh_CN texts loaded in initTestCase.
        QCOMPARE(prompter.requests().at(0).message.literal, QStringLiteral("清除用户登录记录成功，请关闭本窗口生效！"));
        // The list shows the change only at the next opening; only that user's row went.
        QCOMPARE(dialog.userBox()->count(), 3);
        CUserLoginDlg reopened(QString(), prompter);
        QCOMPARE(items(reopened), (QStringList{QStringLiteral("222"), QStringLiteral("333")}));
        // A user number without a row still reports success.
        reopened.userBox()->setEditText(QStringLiteral("777"));
        reopened.clearHistory();
        QCOMPARE(prompter.requests().size(), 2);
    }

private:
    // Holds the program directory and the database for the whole run; the directory is removed
    // when the test object is destroyed.
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestUserLoginDlg)
#include "test_userlogindlg.moc"
