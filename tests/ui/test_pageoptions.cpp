/*
 * Tests the options page by writing settings to a temporary program directory and building a
 * `CPageOptions` over them. Each test first calls `store()` to write the values and reload
 * `AppSettings`, then builds the page with a `RecordingPrompter` that collects warning ids.
 * `kSwitchKeys` and `kSwitchItems` are parallel lists: the key at index i is the setting behind
 * the check item at index i, and both `store()` and the save check pair them by that index. The
 * last test runs `CMoviraModule` with a window runner called once per window build, to observe the
 * rebuild that follows a language change.
 */
#include "core/common/appsettings.h"
#include "core/common/programpaths.h"
#include "core/db/dbcontrol.h"
#include "support/recordingprompter.h"
#include "ui/app/moviramodule.h"
#include "ui/ctrl/owneredit.h"
#include "ui/kui/layoutview.h"
#include "ui/kui/uiresources.h"
#include "ui/main/moviramaindlg.h"
#include "ui/pages/pageoptions.h"

#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Section that holds the `LANGUAGE` key.
const QString kDefault = QStringLiteral("DEFAULT");
// Section that holds the threshold and the four switch keys.
const QString kServer = QStringLiteral("SERVER");
// Keys in the same order as `kSwitchItems`; reordering one list without the other breaks every
// switch comparison.
const QStringList kSwitchKeys{QStringLiteral("ShowJianKangZhiDao"), QStringLiteral("ReportShowEndTime"),
                              QStringLiteral("ShowYiShengQianMing"), QStringLiteral("AutoHeBin")};
// Check items for the keys above, index for index.
const QList<int> kSwitchItems{CPageOptions::HealthGuidance, CPageOptions::ReportEndTime,
                              CPageOptions::PhysicianSignature, CPageOptions::MergeSegments};
// Exactly one of these is expected to be checked on a freshly built page.
const QList<int> kLanguageItems{CPageOptions::SimplifiedChinese, CPageOptions::TraditionalChinese,
                                CPageOptions::English};

QStringList texts(std::initializer_list<const char*> values)
{
    QStringList list;
    for (const char* value : values)
        list.append(QString::fromUtf8(value));
    return list;
}

// Stores the values the page starts from and reads them as the window being built would.
void store(const QString& language, const QString& minutes, const QStringList& switches)
{
    // Only the language goes to `DEFAULT`; the threshold and the switches go to `SERVER`.
    AppSettings::WriteValue(kDefault, QStringLiteral("LANGUAGE"), language);
    AppSettings::WriteValue(kServer, QStringLiteral("AutoUpMinTinute"), minutes);
    // `switches` must have at least as many entries as `kSwitchKeys`, since `at()` is indexed by
    // the key position.
    for (int i = 0; i < kSwitchKeys.size(); ++i)
        AppSettings::WriteValue(kServer, kSwitchKeys.at(i), switches.at(i));
    // Re-read after all the writes, so the settings instance the page is built from holds exactly
    // the values just stored.
    AppSettings::instance().Read();
}

// The field's object name is the `Minutes` item id written as a decimal number.
COwnerEdit* minutesField(const CPageOptions& page)
{
    return page.findChild<COwnerEdit*>(QString::number(CPageOptions::Minutes));
}

void click(const CPageOptions& page, int item)
{
    // `QTest` clicks the centre of the widget the layout view holds for that item id.
    QTest::mouseClick(page.view().item(item), Qt::LeftButton);
}

// Building the main window with these options starts no automatic login, no startup recorder read
// and no volume watching.
MainWindowOptions quietOptions()
{
    MainWindowOptions options;
    options.autoLogin = false;
    options.startupRecorderRead = false;
    options.watchVolumes = false;
    return options;
}

} // namespace

// The options page: what it shows of the configuration, what saving writes, and the rebuild of the
// main window that follows.
class TestPageOptions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all tests: settings are written under the temporary home, and the UI texts
    // for `"0"` and `zh_CN` are loaded, which the text comparisons in the last test start from.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        ProgramPaths::instance().setProgramDir(m_home.path() + QLatin1Char('/'));
        AppSettings::instance().Read();
        UiResources::instance().load(QStringLiteral("0"), QStringLiteral("zh_CN"));
    }

    // Columns: stored language code, the only item expected checked, and the four stored switch
    // values. The last row shows that an unknown code such as `"5"` checks `SimplifiedChinese`,
    // and that a switch is checked only by the exact text `"1"`, so `"2"`, `"yes"`, `""` and
    // `"11"` all leave it unchecked.
    void showsTheStoredValues_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("languageItem");
        QTest::addColumn<QStringList>("switches");
        QTest::newRow("simplified") << QStringLiteral("0") << int(CPageOptions::SimplifiedChinese)
                                    << texts({"1", "0", "1", "0"});
        QTest::newRow("english") << QStringLiteral("1") << int(CPageOptions::English) << texts({"0", "1", "0", "1"});
        QTest::newRow("traditional") << QStringLiteral("2") << int(CPageOptions::TraditionalChinese)
                                     << texts({"1", "1", "1", "1"});
        QTest::newRow("unknown language, odd switches")
            << QStringLiteral("5") << int(CPageOptions::SimplifiedChinese) << texts({"2", "yes", "", "11"});
    }

    void showsTheStoredValues()
    {
        QFETCH(QString, language);
        QFETCH(int, languageItem);
        QFETCH(QStringList, switches);
        // The threshold is fixed at `"45"` so the field can be checked in every row.
        store(language, QStringLiteral("45"), switches);
        RecordingPrompter prompter;
        CPageOptions page(prompter);
        for (int item : kLanguageItems)
            QCOMPARE(page.view().itemCheck(item), item == languageItem);
        for (int i = 0; i < kSwitchItems.size(); ++i)
            QCOMPARE(page.view().itemCheck(kSwitchItems.at(i)), switches.at(i) == QLatin1String("1"));
        QCOMPARE(minutesField(page)->readText(), QStringLiteral("45"));
        // A page built from stored values has `Save` enabled before any click.
        QVERIFY(page.view().isItemEnabled(CPageOptions::Save));
    }

    // Stored threshold against the text the field shows. `10080` minutes is kept as is. A number
    // too large for `int` shows `10080`. `"-5"` and `"abc"` show `60`. An empty value stays empty.
    void minutesAreBoundedToAWeek_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a week") << QStringLiteral("10080") << QStringLiteral("10080");
        QTest::newRow("beyond any int") << QStringLiteral("99999999999999999999") << QStringLiteral("10080");
        QTest::newRow("negative") << QStringLiteral("-5") << QStringLiteral("60");
        QTest::newRow("letters") << QStringLiteral("abc") << QStringLiteral("60");
        QTest::newRow("empty") << QString() << QString();
    }

    // The field shows the threshold in effect and takes no more than a week's minutes.
    void minutesAreBoundedToAWeek()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        store(QStringLiteral("0"), stored, texts({"1", "0", "1", "0"}));
        RecordingPrompter prompter;
        CPageOptions page(prompter);
        COwnerEdit* field = minutesField(page);
        // Whatever was stored, the rest of the test starts from an emptied field.
        QCOMPARE(field->readText(), shown);
        field->setFieldText(QString());
        QTest::keyClicks(field, QStringLiteral("99999"));
        // Of the five typed nines only four are kept.
        QCOMPARE(field->readText(), QStringLiteral("9999"));
        // Refusing the fifth digit raises exactly one warning, id `4152`.
        QCOMPARE(prompter.warningIds(), QList<int>{4152});
    }

    // Rows show an unknown stored code being written back as `"0"` when no language is clicked.
    // Empty, zero and non-numeric minutes are each written as `"60"`, while `"30"` and `"90"` are
    // written unchanged.
    void saveWritesAllSixValues_data()
    {
        QTest::addColumn<QString>("storedLanguage");
        QTest::addColumn<int>("clickedLanguage"); // 0: none
        QTest::addColumn<QString>("minutes");
        QTest::addColumn<QString>("writtenLanguage");
        QTest::addColumn<QString>("writtenMinutes");
        QTest::newRow("unchanged, unknown language")
            << QStringLiteral("5") << 0 << QStringLiteral("90") << QStringLiteral("0") << QStringLiteral("90");
        QTest::newRow("english") << QStringLiteral("0") << int(CPageOptions::English) << QStringLiteral("30")
                                 << QStringLiteral("1") << QStringLiteral("30");
        QTest::newRow("traditional, empty minutes") << QStringLiteral("1") << int(CPageOptions::TraditionalChinese)
                                                    << QString() << QStringLiteral("2") << QStringLiteral("60");
        QTest::newRow("simplified, zero minutes") << QStringLiteral("2") << int(CPageOptions::SimplifiedChinese)
                                                  << QStringLiteral("0") << QStringLiteral("0") << QStringLiteral("60");
        QTest::newRow("letters") << QStringLiteral("0") << 0 << QStringLiteral("abc") << QStringLiteral("0")
                                 << QStringLiteral("60");
    }

    void saveWritesAllSixValues()
    {
        QFETCH(QString, storedLanguage);
        QFETCH(int, clickedLanguage);
        QFETCH(QString, minutes);
        QFETCH(QString, writtenLanguage);
        QFETCH(QString, writtenMinutes);
        // Switches start as `1,0,1,0`; every row clicks all four, so the expected file values are
        // always the inverse.
        store(storedLanguage, QStringLiteral("45"), texts({"1", "0", "1", "0"}));
        RecordingPrompter prompter;
        CPageOptions page(prompter);
        int saved = 0;
        // Counts calls of the callback the page makes after saving; one `Save` click must make
        // exactly one call.
        page.setSaved([&saved] { ++saved; });
        if (clickedLanguage != 0)
            click(page, clickedLanguage);
        // `setFieldText` places the text as given, so values such as `"abc"` or `"0"` reach the
        // save unchanged by key handling.
        minutesField(page)->setFieldText(minutes);
        // Every switch turned over.
        for (int item : kSwitchItems)
            click(page, item);
        // Clear the file's values, so that each one read back was written by the save.
        for (const QString& key : kSwitchKeys + QStringList{QStringLiteral("AutoUpMinTinute")})
            AppSettings::WriteValue(kServer, key, QStringLiteral("-"));
        // The language key lives in `DEFAULT`, so it is cleared separately from the `SERVER` keys.
        AppSettings::WriteValue(kDefault, QStringLiteral("LANGUAGE"), QStringLiteral("-"));

        QVERIFY(page.view().isItemEnabled(CPageOptions::Save));
        click(page, CPageOptions::Save);
        QCOMPARE(saved, 1);
        QCOMPARE(AppSettings::ReadValue(kDefault, QStringLiteral("LANGUAGE")), writtenLanguage);
        QCOMPARE(AppSettings::ReadValue(kServer, QStringLiteral("AutoUpMinTinute")), writtenMinutes);
        // Inverse of the stored `1,0,1,0` after each switch was clicked once.
        const QStringList written{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1")};
        for (int i = 0; i < kSwitchKeys.size(); ++i)
            QCOMPARE(AppSettings::ReadValue(kServer, kSwitchKeys.at(i)), written.at(i));
    }

    // English is stored, so the tests here check that `Save` tracks whether the checked language
    // or the minutes differ from what was stored.
    void languageItemsActAsOneRadioGroup()
    {
        store(QStringLiteral("1"), QStringLiteral("45"), texts({"0", "0", "0", "0"}));
        RecordingPrompter prompter;
        CPageOptions page(prompter);
        // The stored language clicked again: still the only one checked, nothing to save.
        click(page, CPageOptions::English);
        QVERIFY(page.view().itemCheck(CPageOptions::English));
        QVERIFY(!page.view().isItemEnabled(CPageOptions::Save));
        // Clicking another language checks it and unchecks the other two.
        click(page, CPageOptions::TraditionalChinese);
        QVERIFY(page.view().itemCheck(CPageOptions::TraditionalChinese));
        QVERIFY(!page.view().itemCheck(CPageOptions::English));
        QVERIFY(!page.view().itemCheck(CPageOptions::SimplifiedChinese));
        QVERIFY(page.view().isItemEnabled(CPageOptions::Save));
        // Back to the stored language: nothing differs, so `Save` turns off again.
        click(page, CPageOptions::English);
        QVERIFY(!page.view().isItemEnabled(CPageOptions::Save));
        // A new threshold is worth saving.
        QTest::keyClicks(minutesField(page), QStringLiteral("7"));
        // The key goes after the shown `"45"`, giving `"457"`, which differs from the stored
        // threshold.
        QVERIFY(page.view().isItemEnabled(CPageOptions::Save));
    }

    // `Main()` calls the runner each time it builds a main window. Each call records the `Save`
    // item's text and the first tab text of the tab widget named `"5000"`. The first window clicks
    // English and `Save`. The second returns `Leave` at once, so exactly two builds happen. The
    // recorded texts move from the Chinese to the English resources, which shows the second window
    // was built after the language change took effect.
    void savingRebuildsTheWindowInTheNewLanguage()
    {
        QTemporaryDir dir;
        CMoviraModule module;
        QVERIFY(module.Init(dir.path()));
        // Written after `Init` so the first window starts from language `"0"`.
        AppSettings::WriteValue(kDefault, QStringLiteral("LANGUAGE"), QStringLiteral("0"));

        QStringList saveTexts;
        QStringList optionTabs;
        module.setWindowRunner([&] {
            CMoviraMainDlg window(quietOptions());
            CPageOptions* options = window.pageOptions();
            saveTexts.append(options->view().itemText(CPageOptions::Save));
            const auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("5000"));
            optionTabs.append(tabs ? tabs->tabText(0) : QString());
            // Second build: leave without running the window, which ends `Main`.
            if (saveTexts.size() > 1)
                return int(CMoviraMainDlg::Leave);
            // Deferred with a zero timer, so the clicks run inside the event loop that `runModal`
            // starts on the next line.
            QTimer::singleShot(0, options, [options] {
                click(*options, CPageOptions::English);
                click(*options, CPageOptions::Save);
            });
            return window.runModal();
        });
        QCOMPARE(module.Main(), CMoviraModule::kLeave);
        QCOMPARE(module.windowsBuilt(), 2);
        QCOMPARE(saveTexts, (QStringList{QStringLiteral("保存设置"), QStringLiteral("Save Settings")}));
        QCOMPARE(optionTabs, (QStringList{QStringLiteral("基本设置"), QStringLiteral("Options")}));
        QCOMPARE(AppSettings::ReadValue(kDefault, QStringLiteral("LANGUAGE")), QStringLiteral("1"));
        QCOMPARE(UiResources::instance().language(), UiResources::Language::English);
    }

private:
    // Temporary program directory; it lives as long as the test object, so the settings files
    // persist across all tests.
    QTemporaryDir m_home;
};

QTEST_MAIN(TestPageOptions)
#include "test_pageoptions.moc"
