/*
 * Exercises the input fields one at a time. Each test builds a fresh window that holds the field
 * under test and a plain line edit. It drives the field with key clicks, input-method commits or
 * directly set text. It then checks the text left behind, the warning ids the field sent to the
 * shared RecordingPrompter and, where it matters, where focus ended up. makeField clears the
 * prompter after setup, so only warnings caused by the test's own input are counted. Each _data
 * table feeds the function of the same name, and cleanup destroys the window after every row.
 */
#include "support/recordingprompter.h"
#include "ui/ctrl/emailedit.h"
#include "ui/ctrl/indentfyedit.h"
#include "ui/ctrl/intedit.h"
#include "ui/ctrl/nameedit.h"
#include "ui/ctrl/pwedit.h"
#include "ui/ctrl/teledit.h"
#include "ui/kui/uiresources.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

// Sends one character the way a keyboard layout or input method delivers non-Latin-1 text.
void typeText(QWidget* field, const QString& text)
{
    // Each character goes out as a click with Qt::Key_unknown and only its text. The field can
    // therefore judge it by text alone, with no Latin key code to fall back on.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Delivers text as a finished input-method composition sent straight to the field, with no key
// events at all. This is the path an input method takes when the user picks a candidate.
void commit(QWidget* field, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(field, &event);
}

// Appends the check character that the identity field itself computes to a 17-digit prefix. This
// gives the complete number that the nineteenth-character rows start from.
QString withCheck(const QString& first17)
{
    return first17 + CIndentfyEdit::checkCharacter(first17);
}

} // namespace

// Each test puts one field and a neighbour into an active window; typing goes through key events,
// leaving the field moves the focus to the neighbour.
class TestFields : public QObject
{
    Q_OBJECT

private:
    // Assigning m_window destroys the previous window and its children before the new one is
    // built. The field and the neighbour are parented to the window, so they go with it. Returns
    // nullptr if the window never becomes active, and the caller's QVERIFY turns that into a
    // failure. Otherwise the field holds focus, and the prompter is cleared so that warnings
    // raised while building and focusing are not counted.
    template <typename Field> Field* makeField()
    {
        m_window = std::make_unique<QWidget>();
        auto* field = new Field(&m_prompter, m_window.get());
        field->setGeometry(10, 10, 200, 22);
        m_neighbour = new QLineEdit(m_window.get());
        m_neighbour->setGeometry(10, 40, 200, 22);
        m_window->resize(300, 100);
        m_window->show();
        m_window->activateWindow();
        if (!QTest::qWaitForWindowActive(m_window.get()))
            return nullptr;
        field->setFocus(Qt::OtherFocusReason);
        m_prompter.clear();
        return field;
    }

    // Tab focus to the neighbour is what makes the field run its leave-the-field check. Tests pump
    // events afterwards before reading warnings.
    void leave() { m_neighbour->setFocus(Qt::TabFocusReason); }

    // Shared by every field made here; it records each warning id and full request so tests can
    // compare them with the expected list.
    RecordingPrompter m_prompter;
    // Owns the window for the current test; it is reset in cleanup and replaced by the next
    // makeField.
    std::unique_ptr<QWidget> m_window;
    // Non-owning pointer; the window deletes the neighbour.
    QLineEdit* m_neighbour = nullptr;

private Q_SLOTS:
    // Loads the interface texts once for the whole run, before any field is built.
    void initTestCase() { UiResources::instance().load(QStringLiteral("0"), QStringLiteral("zh_CN")); }
    // Tears the window down after each test function and each data row, so no field keeps focus or
    // prompts into the next row.
    void cleanup() { m_window.reset(); }

    // keys are typed one by one, text is what must remain, and warnings is how many times id 4001
    // must be raised. A refused character is dropped with one warning. In "12a" the letter goes,
    // leaving "12" and one warning. In "1234567" the seventh digit goes, because the field holds
    // six.
    void passwordTyping_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("warnings");
        QTest::newRow("digits") << QStringLiteral("123456") << QStringLiteral("123456") << 0;
        QTest::newRow("letter after two digits") << QStringLiteral("12a") << QStringLiteral("12") << 1;
        QTest::newRow("seventh digit") << QStringLiteral("1234567") << QStringLiteral("123456") << 1;
        // Here \b stands for a Backspace press, not a character: 123, delete the 3, then 4 gives
        // 124 with no warning.
        QTest::newRow("backspace") << QStringLiteral("123\b4") << QStringLiteral("124") << 0;
        QTest::newRow("space") << QStringLiteral("1 ") << QStringLiteral("1") << 1;
    }
    void passwordTyping()
    {
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(int, warnings);
        auto* field = makeField<CPWEdit>();
        QVERIFY(field);
        // keyClicks would send \b as text, so it is mapped to a real Backspace key instead.
        for (const QChar c : keys) {
            if (c == QLatin1Char('\b'))
                QTest::keyClick(field, Qt::Key_Backspace);
            else
                QTest::keyClicks(field, QString(c));
        }
        QCOMPARE(field->text(), text);
        // QList(n, value) builds n copies of 4001, so the count and the id are checked together;
        // zero warnings gives an empty list.
        QCOMPARE(m_prompter.warningIds(), QList<int>(warnings, 4001));
        if (warnings) {
            // Only the first request is inspected. Its title and button must be the texts for ids
            // 3000 and 2001, and its autoCloseMs must be 0.
            const RecordingPrompter::Request request = m_prompter.requests().first();
            QCOMPARE(request.title, Prompter::Text::ofId(3000));
            QCOMPARE(request.button, Prompter::Text::ofId(2001));
            QCOMPARE(request.autoCloseMs, 0);
        }
    }

    void passwordChineseInputWarns()
    {
        // A Chinese character from the keyboard and a full-width digit committed by an input
        // method are both refused. Each raises one warning, and the field stays empty.
        auto* field = makeField<CPWEdit>();
        QVERIFY(field);
        typeText(field, QStringLiteral("张"));
        commit(field, QStringLiteral("１"));
        QCOMPARE(field->text(), QString());
        QCOMPARE(m_prompter.warningIds(), (QList<int>{4001, 4001}));
    }

    // Leaving with an empty field or a full six digits passes silently; leaving with three digits
    // warns once.
    void passwordLeavingTheField_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<bool>("warns");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("three") << QStringLiteral("123") << true;
        QTest::newRow("six") << QStringLiteral("654321") << false;
    }
    void passwordLeavingTheField()
    {
        QFETCH(QString, digits);
        QFETCH(bool, warns);
        auto* field = makeField<CPWEdit>();
        QVERIFY(field);
        QTest::keyClicks(field, digits);
        leave();
        // Two passes of the event loop let work queued by the focus change run before the warnings
        // are read.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(m_prompter.warningIds(), warns ? QList<int>{4001} : QList<int>{});
        // A warning also sends focus back to the field. QTRY waits because the refocus can land
        // after the events pumped above.
        QTRY_COMPARE(field->hasFocus(), warns);
    }

    // Losing focus because another window became active does not count as leaving the field. Two
    // digits are too short, yet no warning is raised.
    void passwordLeavingWhileInactiveIsSilent()
    {
        auto* field = makeField<CPWEdit>();
        QVERIFY(field);
        QTest::keyClicks(field, QStringLiteral("12"));
        // other is a local top-level window, destroyed when the test returns.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QCoreApplication::processEvents();
        QVERIFY(m_prompter.warningIds().isEmpty());
    }

    void passwordRead_data()
    {
        // ok is getPassword's return value and password is what it writes out. An empty field
        // reads as success with an empty string. Six digits read as the 64-character hexadecimal
        // string in the row, not the digits. Five digits fail.
        QTest::addColumn<QString>("digits");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("password");
        QTest::newRow("empty") << QString() << true << QString();
        QTest::newRow("six digits hashed")
            << QStringLiteral("123456") << true
            << QStringLiteral("8d969eef6ecad3c29a3a629280e686cf0c3f5d5a86aff3ca12020c923adc6c92");
        QTest::newRow("five refused") << QStringLiteral("12345") << false << QString();
    }
    void passwordRead()
    {
        QFETCH(QString, digits);
        QFETCH(bool, ok);
        QFETCH(QString, password);
        auto* field = makeField<CPWEdit>();
        QVERIFY(field);
        QTest::keyClicks(field, digits);
        // Seeded with a value no row expects, so every row, failure included, proves that the
        // out-parameter is overwritten.
        QString read = QStringLiteral("stale");
        QCOMPARE(field->getPassword(read), ok);
        QCOMPARE(read, password);
    }

    void storedPassword()
    {
        auto* field = makeField<CPWEdit>();
        QVERIFY(field);
        // A stored value is shown only as six asterisks, and getPassword hands the stored text
        // back unchanged.
        const QString stored = QString(64, QLatin1Char('a'));
        field->setStoredPassword(stored);
        QCOMPARE(field->text(), QStringLiteral("******"));
        QString read;
        QVERIFY(field->getPassword(read));
        QCOMPARE(read, stored);
        // Leaving a field that shows a stored password never warns.
        leave();
        QCoreApplication::processEvents();
        QVERIFY(m_prompter.warningIds().isEmpty());
        // Typing a digit replaces the mask instead of appending to it and drops the stored value.
        // One digit is too short, so reading then fails.
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("7"));
        QCOMPARE(field->text(), QStringLiteral("7"));
        QVERIFY(!field->hasStoredPassword());
        QVERIFY(!field->getPassword(read));
        // Setting an empty stored value after a real one clears the field, which then reads as an
        // empty success.
        field->setStoredPassword(stored);
        field->setStoredPassword(QString());
        QCOMPARE(field->text(), QString());
        QVERIFY(field->getPassword(read));
        QCOMPARE(read, QString());
    }

    void identityCardCheckCharacter_data()
    {
        // A 17-digit prefix yields the expected check character. A prefix containing a non-digit,
        // or shorter than 17 characters, yields a null QChar.
        QTest::addColumn<QString>("first17");
        QTest::addColumn<QChar>("check");
        QTest::newRow("X") << QStringLiteral("11010519491231002") << QChar(QLatin1Char('X'));
        QTest::newRow("digit") << QStringLiteral("44052418800101001") << QChar(QLatin1Char('4'));
        QTest::newRow("not digits") << QStringLiteral("1101051949123100X") << QChar();
        QTest::newRow("short") << QStringLiteral("1101") << QChar();
    }
    void identityCardCheckCharacter()
    {
        QFETCH(QString, first17);
        QFETCH(QChar, check);
        QCOMPARE(CIndentfyEdit::checkCharacter(first17), check);
    }

    void identityCardTyping_data()
    {
        // The eighteenth character must equal the computed check, except X, which is accepted
        // there whatever the check is; lowercase x is stored as X. The check for base is 4, so 5
        // is refused with one 4004 and 17 characters remain. An x before position 18 is refused.
        // After a complete number, any further character, X included, is refused.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("warnings");
        const QString base = QStringLiteral("44052418800101001");
        QTest::newRow("correct check digit") << base + QLatin1Char('4') << base + QLatin1Char('4') << 0;
        QTest::newRow("wrong check digit") << base + QLatin1Char('5') << base << 1;
        QTest::newRow("X at 18 always") << base + QLatin1Char('X') << base + QLatin1Char('X') << 0;
        QTest::newRow("x entered as X") << base + QLatin1Char('x') << base + QLatin1Char('X') << 0;
        QTest::newRow("x too early") << QStringLiteral("12x") << QStringLiteral("12") << 1;
        QTest::newRow("letter") << QStringLiteral("1a") << QStringLiteral("1") << 1;
        QTest::newRow("nineteenth digit") << withCheck(base) + QLatin1Char('1') << withCheck(base) << 1;
        QTest::newRow("nineteenth X") << withCheck(base) + QLatin1Char('X') << withCheck(base) << 1;
    }
    void identityCardTyping()
    {
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(int, warnings);
        auto* field = makeField<CIndentfyEdit>();
        QVERIFY(field);
        QTest::keyClicks(field, keys);
        QCOMPARE(field->text(), text);
        QCOMPARE(m_prompter.warningIds(), QList<int>(warnings, 4004));
    }

    void identityCardChineseWarns()
    {
        auto* field = makeField<CIndentfyEdit>();
        QVERIFY(field);
        // A Chinese character is refused with exactly one warning and leaves the field empty.
        typeText(field, QStringLiteral("身"));
        QCOMPARE(field->text(), QString());
        QCOMPARE(m_prompter.warningIds(), QList<int>{4004});
    }

    void identityCardLeaving_data()
    {
        // warns means leaving raises 4004, and entered means identityEntered fires. Only a
        // complete 18-character number emits the signal. Seventeen characters warn, and an empty
        // field stays silent.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("warns");
        QTest::addColumn<bool>("entered");
        QTest::newRow("17 characters") << QStringLiteral("44052418800101001") << true << false;
        QTest::newRow("18 characters") << QStringLiteral("440524188001010014") << false << true;
        QTest::newRow("empty") << QString() << false << false;
    }
    void identityCardLeaving()
    {
        QFETCH(QString, keys);
        QFETCH(bool, warns);
        QFETCH(bool, entered);
        auto* field = makeField<CIndentfyEdit>();
        QVERIFY(field);
        QSignalSpy identity(field, &CIndentfyEdit::identityEntered);
        QTest::keyClicks(field, keys);
        leave();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(m_prompter.warningIds(), warns ? QList<int>{4004} : QList<int>{});
        QCOMPARE(identity.size(), entered ? 1 : 0);
        QString number = QStringLiteral("stale");
        // getIdentityCard succeeds exactly when leaving did not warn, and writes the typed number,
        // which is empty for the empty row. After a warning it fails and writes an empty string
        // over the stale value.
        QCOMPARE(field->getIdentityCard(number), !warns);
        QCOMPARE(number, warns ? QString() : keys);
    }

    void telephoneTyping_data()
    {
        // A leading 6 or a leading dash is refused with warning 4006. An area code, a dash and
        // then seven or eight digits are kept. A fourteenth character is dropped silently, and so
        // are letters. An eleven-digit mobile number is kept whole; a twelfth digit is refused
        // with a warning.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("warnings");
        QTest::newRow("6 first") << QStringLiteral("6") << QString() << 1;
        QTest::newRow("dash first") << QStringLiteral("-") << QString() << 1;
        QTest::newRow("area 3 + 8") << QStringLiteral("010-12345678") << QStringLiteral("010-12345678") << 0;
        QTest::newRow("area 4 + 7") << QStringLiteral("0871-1234567") << QStringLiteral("0871-1234567") << 0;
        QTest::newRow("area 4 + 8") << QStringLiteral("0871-12345678") << QStringLiteral("0871-12345678") << 0;
        QTest::newRow("14th dropped") << QStringLiteral("0871-123456789") << QStringLiteral("0871-12345678") << 0;
        QTest::newRow("letters dropped") << QStringLiteral("1a3b8") << QStringLiteral("138") << 0;
        QTest::newRow("12 digits refused") << QStringLiteral("138001380001") << QStringLiteral("13800138000") << 1;
        QTest::newRow("mobile") << QStringLiteral("13800138000") << QStringLiteral("13800138000") << 0;
    }
    void telephoneTyping()
    {
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(int, warnings);
        auto* field = makeField<CTelEdit>();
        QVERIFY(field);
        QTest::keyClicks(field, keys);
        // A Chinese character is appended after every row's keys. It must change neither the text
        // nor the warning count, so it is dropped silently.
        typeText(field, QStringLiteral("电"));
        QCOMPARE(field->text(), text);
        QCOMPARE(m_prompter.warningIds(), QList<int>(warnings, 4006));
    }

    void telephoneLeaving_data()
    {
        // Leaving warns only for the short number. getTelephone still succeeds in every row and
        // reads back exactly what was typed, including the warned short number and the empty
        // field.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<bool>("warns");
        QTest::newRow("mobile") << QStringLiteral("13800138000") << false;
        QTest::newRow("nine digits anywhere") << QStringLiteral("0999999999") << false;
        QTest::newRow("landline") << QStringLiteral("010-12345678") << false;
        QTest::newRow("short") << QStringLiteral("12345") << true;
        QTest::newRow("empty") << QString() << false;
    }
    void telephoneLeaving()
    {
        QFETCH(QString, keys);
        QFETCH(bool, warns);
        auto* field = makeField<CTelEdit>();
        QVERIFY(field);
        QTest::keyClicks(field, keys);
        leave();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(m_prompter.warningIds(), warns ? QList<int>{4006} : QList<int>{});
        QString telephone;
        QVERIFY(field->getTelephone(telephone));
        QCOMPARE(telephone, keys);
    }

    void email_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("no dot after at") << QStringLiteral("name@domain") << false;
        QTest::newRow("two-letter ending") << QStringLiteral("li.ming@example.cn") << true;
        QTest::newRow("upper case") << QStringLiteral("LI@EXAMPLE.COM") << true;
        QTest::newRow("plus and dash") << QStringLiteral("a+b@mail-host.example.org") << true;
        QTest::newRow("no at") << QStringLiteral("example.com") << false;
        QTest::newRow("one-letter ending") << QStringLiteral("a@b.c") << false;
        QTest::newRow("long non-match") << QString(200, QLatin1Char('a')) + QLatin1Char('!') << false;
        QTest::newRow("empty") << QString() << true;
    }
    void email()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        auto* field = makeField<CEMailEdit>();
        QVERIFY(field);
        // The text is set directly rather than typed, so only the check made on leaving judges it.
        field->setFieldText(text);
        leave();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(m_prompter.warningIds(), valid ? QList<int>{} : QList<int>{4007});
        // An invalid address also takes focus back; QTRY allows for the refocus arriving late.
        QTRY_COMPARE(field->hasFocus(), !valid);
        QString read = QStringLiteral("stale");
        QCOMPARE(field->getEmail(read), valid);
        QCOMPARE(read, valid ? text : QString());
    }

    void integer_data()
    {
        // A zero that would be the first digit is dropped silently, and so are letters. In 5\b0
        // the Backspace empties the field, so the zero is first again and is dropped.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::newRow("leading zero") << QStringLiteral("0") << QString();
        QTest::newRow("120") << QStringLiteral("120") << QStringLiteral("120");
        QTest::newRow("letters dropped") << QStringLiteral("1x2") << QStringLiteral("12");
        QTest::newRow("zero after clearing") << QStringLiteral("5\b0") << QString();
    }
    void integer()
    {
        QFETCH(QString, keys);
        QFETCH(QString, text);
        auto* field = makeField<CIntEdit>();
        QVERIFY(field);
        for (const QChar c : keys) {
            if (c == QLatin1Char('\b'))
                QTest::keyClick(field, Qt::Key_Backspace);
            else
                QTest::keyClicks(field, QString(c));
        }
        // The Chinese character is dropped without a warning, like every refused key in this test.
        typeText(field, QStringLiteral("五"));
        QCOMPARE(field->text(), text);
        QVERIFY(m_prompter.warningIds().isEmpty());
    }

    void integerMaximum_data()
    {
        // setMaximum below allows values up to 10080 and raises 4152 for each key that would
        // exceed it. In the twenty-nines row the first four keys give 9999. Each of the other
        // sixteen would make a value above 10080, so each is refused with its own warning: 20 - 4
        // = 16.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("warnings");
        QTest::newRow("at the maximum") << QStringLiteral("10080") << QStringLiteral("10080") << 0;
        QTest::newRow("one above") << QStringLiteral("10081") << QStringLiteral("1008") << 1;
        QTest::newRow("a digit too many") << QStringLiteral("100800") << QStringLiteral("10080") << 1;
        QTest::newRow("twenty nines") << QStringLiteral("99999999999999999999") << QStringLiteral("9999") << 16;
    }
    void integerMaximum()
    {
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(int, warnings);
        auto* field = makeField<CIntEdit>();
        QVERIFY(field);
        field->setMaximum(10080, 4152);
        QTest::keyClicks(field, keys);
        QCOMPARE(field->text(), text);
        QCOMPARE(m_prompter.warningIds(), QList<int>(warnings, 4152));
    }

    void integerLeadingZeroBeforeDigits()
    {
        auto* field = makeField<CIntEdit>();
        QVERIFY(field);
        QTest::keyClicks(field, QStringLiteral("12"));
        // Home puts the cursor before the 12. A zero there would become a leading zero, so it is
        // dropped even though the field is not empty.
        QTest::keyClick(field, Qt::Key_Home);
        QTest::keyClicks(field, QStringLiteral("0"));
        QCOMPARE(field->text(), QStringLiteral("12"));
    }

    void nameTakesChineseAndRefusesPasting()
    {
        // Chinese typed by key and Chinese committed by an input method both go in. Pasting with
        // Ctrl+V and with Shift+Insert is ignored.
        auto* field = makeField<CNameEdit>();
        QVERIFY(field);
        typeText(field, QStringLiteral("张"));
        commit(field, QStringLiteral("三丰"));
        QCOMPARE(field->text(), QStringLiteral("张三丰"));
        QGuiApplication::clipboard()->setText(QStringLiteral("粘贴"));
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(field->text(), QStringLiteral("张三丰"));
    }

    void hint()
    {
        // The hint becomes the placeholder only once the field has lost focus. readText with no
        // argument gives an empty string for an empty field. The overload with an out-parameter
        // returns 0 for text equal to the hint, so the hint is not read as input. For the
        // two-character place name it returns 2 and writes the name out.
        auto* field = makeField<COwnerEdit>();
        QVERIFY(field);
        field->setHint(QStringLiteral("请输入开始时间"));
        QCOMPARE(field->placeholderText(), QString());
        leave();
        QCOMPARE(field->placeholderText(), QStringLiteral("请输入开始时间"));
        QCOMPARE(field->readText(), QString());
        field->setFieldText(QStringLiteral("请输入开始时间"));
        QString read;
        QCOMPARE(field->readText(read), 0);
        field->setFieldText(QStringLiteral("昆明"));
        QCOMPARE(field->readText(read), 2);
        QCOMPARE(read, QStringLiteral("昆明"));
    }

    void focusGainedIsReported()
    {
        auto* field = makeField<COwnerEdit>();
        QVERIFY(field);
        // The spy is created after makeField has already focused the field, so only the refocus
        // after leaving is counted: exactly one focusGained.
        QSignalSpy gained(field, &COwnerEdit::focusGained);
        leave();
        field->setFocus(Qt::TabFocusReason);
        QCOMPARE(gained.size(), 1);
    }
};

// Creates the QApplication the widgets need and runs every private slot as a test.
QTEST_MAIN(TestFields)
#include "test_fields.moc"
