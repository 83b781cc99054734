/*
 * Exercises the registration dialog and the dialog shown after a successful registration. Most
 * tests fill the form through the helpers below, type the dialog's own captcha code, tick the
 * agreement and call submit. The registration goes either to an injected function, which counts
 * calls and returns a chosen result, or to the real service client pointed at a reference service
 * or a FakeHttpServer. A RecordingPrompter collects every warning and notice, so tests can assert
 * their ids, titles and texts. The success dialog takes its save path from an injected function,
 * which lets tests write the number file into the temporary directory or cancel the save.
 */
#include "core/common/programpaths.h"
#include "core/common/textcodec.h"
#include "core/common/uitext.h"
#include "core/data/currentuser.h"
#include "core/data/userinformation.h"
#include "core/db/dbcontrol.h"
#include "core/service/passwordhash.h"
#include "support/fakehttpserver.h"
#include "support/recordingprompter.h"
#include "support/referenceservice.h"
#include "support/servicetarget.h"
#include "ui/ctrl/owneredit.h"
#include "ui/ctrl/pwedit.h"
#include "ui/dialogs/userregistdlg.h"
#include "ui/dialogs/userregistsuccessdlg.h"
#include "ui/kui/layoutview.h"
#include "ui/kui/uiresources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <future>

namespace {

using Item = CUserRegistDlg::Item;

// The form's texts by item id; passwords are typed as digits.
using Values = QMap<int, QString>;

// Builds a form that passes every check: e-mail and address are left empty, so the dialog must
// treat them as optional, and the password matches its confirmation. checks changes one field of
// it per row.
Values completeForm(const QString& idCard)
{
    return {
        {Item::Name, QStringLiteral("张三")},
        {Item::IdCard, idCard},
        {Item::Telephone, QStringLiteral("13800138000")},
        {Item::Email, QString()},
        {Item::City, QStringLiteral("上海")},
        {Item::Address, QString()},
        {Item::Password, QStringLiteral("123456")},
        {Item::Confirmation, QStringLiteral("123456")},
    };
}

// Password fields are cleared and typed key by key; every other field gets its text directly. A
// missing field makes QVERIFY return from fill only: the test is marked failed while the caller
// carries on.
void fill(CUserRegistDlg& dialog, const Values& values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        COwnerEdit* field = dialog.field(it.key());
        QVERIFY(field);
        if (auto* password = qobject_cast<CPWEdit*>(field)) {
            password->clear();
            QTest::keyClicks(password, it.value());
        } else {
            field->setFieldText(it.value());
        }
    }
}

// Sets the captcha entry text; tests take the expected code from dialog.captcha().
void typeCaptcha(CUserRegistDlg& dialog, const QString& text)
{
    dialog.field(Item::CaptchaEntry)->setFieldText(text);
}

// Clicks a point inside the agreement box. Each click toggles it, and the register button is
// enabled only while the box is ticked.
void agree(CUserRegistDlg& dialog)
{
    QTest::mouseClick(dialog.view().item(Item::Agree), Qt::LeftButton, {}, QPoint(5, 5));
}

// Returns the focused widget's object name, or an empty string when nothing has focus; checks
// compares it with the item id written as a number.
QString focusedName(const CUserRegistDlg& dialog)
{
    const QWidget* focus = dialog.focusWidget();
    return focus ? focus->objectName() : QString();
}

} // namespace

class TestUserRegistDlg : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all tests: the program directory, the database and the zh_CN texts are
    // shared by every test.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        ProgramPaths::instance().setProgramDir(m_dir.path() + QLatin1Char('/'));
        DbControl::DBInit(m_dir.filePath(QStringLiteral("movira.db")));
        QVERIFY(DbControl::openError().isEmpty());
        UiResources::instance().load(QStringLiteral("0"), QStringLiteral("zh_CN"));
    }
    void cleanupTestCase() { DbControl::DBDeInit(); }
    // Drops any user a registration made current, so a successful registration cannot leak into
    // later tests.
    void cleanup() { CurrentUser::release(); }

    void openingShowsCaptchaTermsAndDisabledRegister()
    {
        RecordingPrompter prompter;
        CUserRegistDlg dialog(prompter);
        dialog.show();
        QVERIFY(!dialog.view().isItemEnabled(Item::RegisterButton));
        // The captcha picture is written as captcha.bmp into the program directory set in
        // initTestCase and shown at 100 by 24 pixels.
        QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("captcha.bmp"))));
        QCOMPARE(dialog.captchaPicture()->pixmap().size(), QSize(100, 24));
        // More than 20 characters of read-only text show the terms were loaded.
        QVERIFY(dialog.terms()->toPlainText().size() > 20);
        QVERIFY(dialog.terms()->isReadOnly());
        agree(dialog);
        QVERIFY(dialog.view().isItemEnabled(Item::RegisterButton));
        agree(dialog);
        QVERIFY(!dialog.view().isItemEnabled(Item::RegisterButton));
        QVERIFY(prompter.requests().isEmpty());
        // Enter registers; cancelling is never the default.
        QCOMPARE(dialog.mainButton(), int(Item::RegisterButton));
    }

    // The account dialogs open centred on the window that opens them.
    void opensCentredOnItsOwner()
    {
        QWidget owner;
        owner.setGeometry(40, 30, 600, 580);
        owner.show();
        RecordingPrompter prompter;
        CUserRegistDlg dialog(prompter, &owner);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QPoint offset = dialog.frameGeometry().center() - owner.frameGeometry().center();
        // Up to 4 pixels of x plus y offset between the two centres passes; a failure prints the
        // offset.
        QVERIFY2(offset.manhattanLength() <= 4, qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
    }

    void newCaptchaRewritesTheFile()
    {
        RecordingPrompter prompter;
        CUserRegistDlg dialog(prompter);
        const QString path = m_dir.filePath(QStringLiteral("captcha.bmp"));
        // Removing the file first proves that the NewCaptcha click writes it again.
        QVERIFY(QFile::remove(path));
        QTest::mouseClick(dialog.view().item(Item::NewCaptcha), Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(QFile::exists(path));
        QVERIFY(prompter.requests().isEmpty());
    }

    // Each check of the register button, in the form's order: the warning it shows (0: the field
    // refuses silently) and the field that gets the focus.
    void checks_data()
    {
        QTest::addColumn<Values>("changes");
        QTest::addColumn<QString>("captcha");
        QTest::addColumn<int>("warning");
        QTest::addColumn<int>("focus");
        // A valid 18-character number; the row that keeps only its first 17 characters must be
        // refused by the field itself.
        const QString idCard = QStringLiteral("110101199003074513");
        QTest::newRow("name empty") << Values{{Item::Name, QString()}} << QString() << 4002 << int(Item::Name);
        QTest::newRow("id card empty") << Values{{Item::IdCard, QString()}} << QString() << 4002 << int(Item::IdCard);
        // Rows with warning 0 expect no prompt at all, and their focus 0 skips the focus check.
        QTest::newRow("id card of 17") << Values{{Item::IdCard, idCard.left(17)}} << QString() << 0 << 0;
        QTest::newRow("telephone empty") << Values{{Item::Telephone, QString()}} << QString() << 4002
                                         << int(Item::Telephone);
        QTest::newRow("e-mail malformed") << Values{{Item::Email, QStringLiteral("nobody")}} << QString() << 0 << 0;
        QTest::newRow("city empty") << Values{{Item::City, QString()}} << QString() << 4002 << int(Item::City);
        QTest::newRow("password empty") << Values{{Item::Password, QString()}} << QString() << 4002
                                        << int(Item::Password);
        QTest::newRow("password of 5") << Values{{Item::Password, QStringLiteral("12345")}} << QString() << 0 << 0;
        QTest::newRow("confirmation empty")
            << Values{{Item::Confirmation, QString()}} << QString() << 4002 << int(Item::Confirmation);
        // A confirmation that differs from the password gets its own warning, 4003, and the focus
        // goes to the confirmation.
        QTest::newRow("passwords differ")
            << Values{{Item::Confirmation, QStringLiteral("654321")}} << QString() << 4003 << int(Item::Confirmation);
        // An empty but non-null captcha makes checks type nothing, whereas a null captcha means
        // the right code is typed.
        QTest::newRow("captcha empty") << Values{} << QStringLiteral("") << 4002 << int(Item::CaptchaEntry);
        // The code in capitals gets the same warning, 4008, as a wrong code.
        QTest::newRow("captcha in capitals") << Values{} << QStringLiteral("upper") << 4008 << int(Item::CaptchaEntry);
        QTest::newRow("captcha wrong") << Values{} << QStringLiteral("other") << 4008 << int(Item::CaptchaEntry);
    }
    void checks()
    {
        QFETCH(Values, changes);
        QFETCH(QString, captcha);
        QFETCH(int, warning);
        QFETCH(int, focus);
        RecordingPrompter prompter;
        int registrations = 0;
        // None of these rows may reach the registration function; it only counts calls, and its
        // refusal would show as a prompt if it were reached.
        CUserRegistDlg dialog(prompter, nullptr, [&registrations](const CUserRegistDlg::Form&) {
            ++registrations;
            return AccountRequest::Result{0, QStringLiteral("refused")};
        });
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        Values values = completeForm(QStringLiteral("110101199003074513"));
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            values[it.key()] = it.value();
        fill(dialog, values);
        const QString code = dialog.captcha().code();
        QString entry = code;
        // Turns the captcha column into the entry. upper gives the code in capitals; other gives
        // aaaa, or bbbb when the code is aaaa; any other non-null value is typed as it stands. A
        // null value, unlike the empty literal, keeps the correct code.
        if (captcha == QLatin1String("upper"))
            entry = code.toUpper();
        else if (captcha == QLatin1String("other"))
            entry = code == QLatin1String("aaaa") ? QStringLiteral("bbbb") : QStringLiteral("aaaa");
        else if (!captcha.isNull())
            entry = captcha;
        typeCaptcha(dialog, entry);
        agree(dialog);
        // Clears the record, so only prompts raised by submit are compared.
        prompter.clear();

        dialog.submit();
        // Exactly the row's warning, or none when it is 0.
        QCOMPARE(prompter.warningIds(), warning ? QList<int>{warning} : QList<int>{});
        if (focus)
            QCOMPARE(focusedName(dialog), QString::number(focus));
        // A failed check must neither call the registration nor close the dialog nor leave it in
        // its registering state.
        QCOMPARE(registrations, 0);
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.isRegistering());
        // A refused captcha keeps its picture and text.
        QCOMPARE(dialog.captcha().code(), code);
    }

    void theFormGoesOutWhenEveryCheckPasses()
    {
        RecordingPrompter prompter;
        CUserRegistDlg::Form sent;
        CUserRegistDlg dialog(prompter, nullptr, [&sent](const CUserRegistDlg::Form& form) {
            sent = form;
            // Result code 1 counts as success. The dialog then closes on its own, so the test
            // waits for that with QTRY.
            return AccountRequest::Result{1, QString()};
        });
        dialog.show();
        Values values = completeForm(QStringLiteral("110101199003074513"));
        values[Item::Email] = QStringLiteral("zhang@example.com");
        values[Item::Address] = QStringLiteral("南京路1号");
        fill(dialog, values);
        typeCaptcha(dialog, dialog.captcha().code());
        agree(dialog);
        dialog.submit();
        QTRY_VERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), CUserRegistDlg::kRegistered);
        QCOMPARE(sent.name, QStringLiteral("张三"));
        QCOMPARE(sent.idCard, QStringLiteral("110101199003074513"));
        QCOMPARE(sent.telephone, QStringLiteral("13800138000"));
        QCOMPARE(sent.email, QStringLiteral("zhang@example.com"));
        QCOMPARE(sent.city, QStringLiteral("上海"));
        QCOMPARE(sent.address, QStringLiteral("南京路1号"));
        // The sent password is the hash of the typed digits, not the digits themselves.
        QString digest;
        HashPassword(QStringLiteral("123456"), digest);
        QCOMPARE(sent.password, digest);
        QVERIFY(prompter.requests().isEmpty());
    }

    // While the service has not answered, the dialog cannot be sent again nor closed, and it keeps
    // painting (the request runs on another thread).
    void registeringCannotBeSentTwice()
    {
        RecordingPrompter prompter;
        // The promise keeps the registration function blocked in answered.wait() until the test
        // calls set_value, which holds the dialog in its registering state.
        std::promise<void> answer;
        std::shared_future<void> answered = answer.get_future().share();
        // Atomic because the function runs on the request thread while the test reads the count.
        std::atomic<int> registrations{0};
        CUserRegistDlg dialog(prompter, nullptr, [&registrations, answered](const CUserRegistDlg::Form&) {
            ++registrations;
            answered.wait();
            return AccountRequest::Result{0, QStringLiteral("service said no")};
        });
        dialog.show();
        fill(dialog, completeForm(QStringLiteral("110101199003074513")));
        typeCaptcha(dialog, dialog.captcha().code());
        agree(dialog);
        dialog.submit();
        // Waits until the request thread has entered the function.
        QTRY_COMPARE(registrations.load(), 1);
        QVERIFY(dialog.isRegistering());
        QVERIFY(!dialog.view().isItemEnabled(Item::RegisterButton));
        QVERIFY(!dialog.field(Item::Name)->isEnabled());
        QVERIFY(dialog.view().isItemVisible(Item::Progress));
        // A second submit, a click on the disabled button, Escape and reject must all be ignored
        // while the dialog is registering.
        dialog.submit();
        QTest::mouseClick(dialog.view().item(Item::RegisterButton), Qt::LeftButton);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        dialog.reject();
        QVERIFY(dialog.isVisible());
        // Releases the request thread; the refusal text from the service is then shown as it
        // stands, and the form becomes usable again.
        answer.set_value();
        QTRY_VERIFY(!dialog.isRegistering());
        QCOMPARE(registrations.load(), 1);
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.view().isItemEnabled(Item::RegisterButton));
        QVERIFY(!dialog.view().isItemVisible(Item::Progress));
        QCOMPARE(prompter.requests().size(), 1);
        QCOMPARE(prompter.requests().constFirst().message, Prompter::Text::of(QStringLiteral("service said no")));
    }

    void registersWithTheService()
    {
        ReferenceService service;
        // Needs a running reference service; pointServiceClientAt sends the dialog's requests to
        // its HTTP port.
        REQUIRE_REFERENCE_SERVICE(service, false);
        pointServiceClientAt(service.httpPort());
        RecordingPrompter prompter;
        CUserRegistDlg dialog(prompter);
        dialog.show();
        fill(dialog, completeForm(QStringLiteral("110101199003074513")));
        typeCaptcha(dialog, dialog.captcha().code());
        agree(dialog);
        dialog.submit();
        // A real network round trip, so the wait allows up to 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 20000);
        QCOMPARE(dialog.result(), CUserRegistDlg::kRegistered);
        QVERIFY(prompter.requests().isEmpty());
        const std::shared_ptr<UserInformation> user = CurrentUser::get();
        QVERIFY(user);
        QVERIFY(!user->userNumber().isEmpty());
        QCOMPARE(user->name(), QStringLiteral("张三"));
        QCOMPARE(user->city(), QStringLiteral("上海"));

        // The same identity card again: the service refuses with code 1.
        CurrentUser::release();
        CUserRegistDlg again(prompter);
        again.show();
        fill(again, completeForm(QStringLiteral("110101199003074513")));
        typeCaptcha(again, again.captcha().code());
        agree(again);
        again.submit();
        QTRY_VERIFY_WITH_TIMEOUT(!again.isRegistering(), 20000);
        QVERIFY(again.isVisible());
        QCOMPARE(prompter.requests().size(), 1);
        // Refusing a known identity card shows UI text 4033.
        QCOMPARE(prompter.requests().constFirst().message.literal, UiResources::instance().text(4033));
        QVERIFY(!CurrentUser::get());
    }

    // A refusal or a failed exchange keeps everything that was typed, so the user can correct and send again.
    void failureKeepsTheForm_data()
    {
        // reply is the JSON the fake server answers with. Its en code selects the message: 1 and 2
        // map to fixed UI texts, and any other code shows msg itself.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("reachable");
        QTest::addColumn<QString>("message");
        QTest::newRow("code 1") << QByteArray(R"({"en":1,"msg":"x"})") << true << UiText::text(4033);
        QTest::newRow("code 2") << QByteArray(R"({"en":2,"msg":"x"})") << true << UiText::text(4034);
        QTest::newRow("other code") << QByteArray(R"({"en":7,"msg":"service text"})") << true
                                    << QStringLiteral("service text");
        // The text names the port, known only once nobody listens there.
        QTest::newRow("no service") << QByteArray() << false << QString();
    }
    void failureKeepsTheForm()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, reachable);
        QFETCH(QString, message);
        FakeHttpServer server;
        // The reply is queued even in the unreachable case, where no request ever reaches this
        // server.
        server.pushJson(reply);
        if (reachable) {
            pointServiceClientAt(server.port());
        } else {
            // A port that was just free: nothing listens there.
            int port = 0;
            {
                // The inner server is destroyed at the end of the block, which releases its port
                // before the client is pointed there.
                FakeHttpServer closed;
                port = closed.port();
            }
            pointServiceClientAt(port);
            message = UiText::filled(4091, QStringLiteral("127.0.0.1:%1").arg(port));
        }
        RecordingPrompter prompter;
        CUserRegistDlg dialog(prompter);
        dialog.show();
        const Values values = completeForm(QStringLiteral("110101199003074513"));
        fill(dialog, values);
        const QString code = dialog.captcha().code();
        typeCaptcha(dialog, code);
        agree(dialog);
        dialog.submit();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isRegistering(), 20000);
        QVERIFY(dialog.isVisible());
        QCOMPARE(prompter.requests().size(), 1);
        QCOMPARE(prompter.requests().constFirst().message.literal, message);
        // Every failure is shown under the notice title.
        QCOMPARE(prompter.requests().constFirst().title, Prompter::Text::ofId(Prompter::kTitleNotice));
        // The typed fields, the captcha entry and the password all survive; e-mail and address are
        // empty in completeForm.
        for (int id : {Item::Name, Item::IdCard, Item::Telephone, Item::City})
            QCOMPARE(dialog.field(id)->readText(), values.value(id));
        QCOMPARE(dialog.field(Item::CaptchaEntry)->readText(), code);
        QString password;
        QVERIFY(qobject_cast<CPWEdit*>(dialog.field(Item::Password))->getPassword(password));
        QVERIFY(!password.isEmpty());
        // The fields and the register button are enabled again, so the form can be corrected and
        // sent once more.
        QVERIFY(dialog.field(Item::Name)->isEnabled());
        QVERIFY(dialog.view().isItemEnabled(Item::RegisterButton));
    }

    void successShowsNumberAndCompleteness()
    {
        RecordingPrompter prompter;
        CUserRegistsuccessDlg dialog(QStringLiteral("10001"), 66, prompter);
        QCOMPARE(dialog.view().itemText(CUserRegistsuccessDlg::UserNumber), QStringLiteral("10001"));
        // The completeness 66 is shown as 66%.
        QCOMPARE(dialog.view().itemText(CUserRegistsuccessDlg::Completeness), QStringLiteral("66%"));
        QCOMPARE(dialog.mainButton(), int(CUserRegistsuccessDlg::SaveButton));
    }

    void numberFileIsAnsiTextWithoutEnd()
    {
        // The encoding is process-wide, so it is restored right after saveNumber and before any
        // comparison that could end the test early and leave GBK set.
        const QString encoding = TextCodec::encoding();
        QVERIFY(TextCodec::setEncoding(QStringLiteral("GBK")));
        const QString path = m_dir.filePath(QStringLiteral("10001.txt"));
        QString suggested;
        RecordingPrompter prompter;
        CUserRegistsuccessDlg dialog(QStringLiteral("10001"), 66, prompter, nullptr,
                                     [&suggested, path](QWidget*, const QString& name) {
                                         suggested = name;
                                         return path;
                                     });
        dialog.saveNumber();
        TextCodec::setEncoding(encoding);
        // The suggested name is the user number followed by .txt.
        QCOMPARE(suggested, QStringLiteral("10001.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // "您的Orvito365登录用户编号为10001" in GBK, no terminator, no line end, no byte-order mark.
        QCOMPARE(file.readAll().toHex(' '),
                 QByteArray("c4 fa b5 c4 4f 72 76 69 74 6f 33 36 35 b5 c7 c2 bc d3 c3 bb a7 b1 e0 ba c5 ce aa 31 30 30 "
                            "30 31"));
        // The saved file has no write permission for its owner, its group or others.
        QVERIFY(!(file.permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther)));
        // Said where it went.
        QCOMPARE(prompter.requests().size(), 1);
        // Notice 4600 reports the written file with its path in native separators.
        QCOMPARE(prompter.requests().constFirst().message.id, 4600);
        QVERIFY(prompter.requests().constFirst().message.literal.contains(QDir::toNativeSeparators(path)));
    }

    void savingAgainReplacesTheReadOnlyFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("twice.txt"));
        QString reason;
        // writeNumberFile leaves a read-only file, so the second save has to replace a file that
        // cannot be written in place.
        QVERIFY(CUserRegistsuccessDlg::writeNumberFile(path, QStringLiteral("10001"), reason));
        QVERIFY(!(QFile(path).permissions() & QFileDevice::WriteOwner));
        // The overwrite was confirmed in the save-file dialog.
        RecordingPrompter prompter;
        CUserRegistsuccessDlg dialog(QStringLiteral("10002"), 66, prompter, nullptr,
                                     [path](QWidget*, const QString&) { return path; });
        dialog.saveNumber();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().endsWith("10002"));
        QVERIFY(!(file.permissions() & QFileDevice::WriteOwner));
        // Only notice 4600 is recorded; replacing the read-only file raises no further warning.
        QCOMPARE(prompter.warningIds(), QList<int>{4600});
        // Nothing is left beside it.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("twice")),
                 QStringList{QStringLiteral("twice.txt")});
    }

    void replacingADirectorySaysWhy()
    {
        // A folder where the file should go cannot be replaced by it, whoever runs the program.
        const QString path = m_dir.filePath(QStringLiteral("folder.txt"));
        // mkpath creates a directory named folder.txt where the file should go.
        QVERIFY(QDir().mkpath(path));
        RecordingPrompter prompter;
        CUserRegistsuccessDlg dialog(QStringLiteral("10001"), 66, prompter, nullptr,
                                     [path](QWidget*, const QString&) { return path; });
        dialog.saveNumber();
        QVERIFY(QFileInfo(path).isDir());
        // Warning 4601 reports the failure, and the text after its first line break must give a
        // reason.
        QCOMPARE(prompter.warningIds(), QList<int>{4601});
        QVERIFY(!prompter.requests().constFirst().message.literal.section(QLatin1Char('\n'), 1).isEmpty());
        // No file was created beside the directory.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("folder")),
                 QStringList());
    }

    void cancellingTheSaveWritesNothing()
    {
        const QStringList before = QDir(m_dir.path()).entryList(QDir::Files);
        RecordingPrompter prompter;
        CUserRegistsuccessDlg dialog(QStringLiteral("10003"), 100, prompter, nullptr,
                                     [](QWidget*, const QString&) { return QString(); });
        // With an empty path from the save function, clicking Save must leave the directory's file
        // list unchanged.
        QTest::mouseClick(dialog.view().item(CUserRegistsuccessDlg::SaveButton), Qt::LeftButton);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files), before);
    }

private:
    // Holds the program directory, the database, the captcha picture and the saved number files
    // for the whole run.
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestUserRegistDlg)
#include "test_userregistdlg.moc"
