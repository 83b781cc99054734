/*
 * Tests the expert-report page against a running reference service, with the demo account logged
 * in before each test and the current user released after it. Searches run asynchronously, so
 * `searchAndWait` polls until the query ends. The report dialog and folder chooser are replaced by
 * lambdas, so no real dialog opens, and a `RecordingPrompter` collects warnings and requests. Qt
 * runs the test slots in declaration order, which keeps the export tests after those expecting
 * every report unviewed.
 */
#include "core/common/appsettings.h"
#include "core/common/programpaths.h"
#include "core/data/currentuser.h"
#include "core/data/userinformation.h"
#include "core/db/dbcontrol.h"
#include "support/fakehttpserver.h"
#include "support/recordingprompter.h"
#include "support/referenceservice.h"
#include "support/servicetarget.h"
#include "ui/ctrl/listexpertreportctrl.h"
#include "ui/ctrl/pagerctrlex.h"
#include "ui/kui/layoutview.h"
#include "ui/kui/uiresources.h"
#include "ui/pages/pagereport.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Upper bound in milliseconds for one query to finish.
constexpr int kWaitMs = 30000;
// Text ids of the state column; rows are compared with the text `UiResources` returns for these
// ids.
constexpr int kNotViewed = 2508;
constexpr int kViewed = 2509;

} // namespace

// The expert-report page: its list against the reference service, the state boxes, the filters each
// user type sees, and opening a report.
class TestPageReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init() { useService(); }
    void cleanup() { CurrentUser::release(); }
    void cleanupTestCase() { DbControl::DBDeInit(); }
    void listsTheServiceReports();
    void stateBoxes_data();
    void stateBoxes();
    void filtersFollowTheUserType_data();
    void filtersFollowTheUserType();
    void detailsOpenTheDialogAndMarkTheRowViewed_data();
    void detailsOpenTheDialogAndMarkTheRowViewed();
    void detailsWithoutADialogChangeNothing();
    void deadServiceShowsTheQueryFailure();
    // Last: saving reports fetches them, which marks them viewed on the service.
    void exportSavesTheSelectedReportsAsPdfFiles();
    void exportTellsWhyReportsWereNotSaved();

private:
    void useService();
    static void searchAndWait(CPageReport& page);
    static void click(CPageReport& page, int item) { QTest::mouseClick(page.view().item(item), Qt::LeftButton); }
    static QString text(int id) { return UiResources::instance().text(id); }
    // Selects the rows as a user does: a click on the first, Ctrl+click on the others.
    static void selectRows(CPageReport& page, const QList<int>& rows);
    // Presses "导出PDF" and returns the lines of the summary it ends with (closed by Enter).
    static QStringList exportAndReadSummary(CPageReport& page, QStringList* failedLines);

    // Temporary program directory; settings and the database file are created inside it.
    QTemporaryDir m_home;
    ReferenceService m_service;
};

void TestPageReport::initTestCase()
{
    QVERIFY(m_home.isValid());
    ProgramPaths::instance().setProgramDir(m_home.path() + QLatin1Char('/'));
    QVERIFY(AppSettings::instance().Read());
    // The database file is created inside the temporary home.
    DbControl::DBInit(m_home.filePath(QStringLiteral("movira.db")));
    UiResources::instance().load(QStringLiteral("0"), QStringLiteral("zh_CN"));
    REQUIRE_REFERENCE_SERVICE(m_service, true);
}

void TestPageReport::useService()
{
    // Every test starts logged in with the demo account; an empty result fails the test.
    QVERIFY(!useDemoAccount(m_service).isEmpty());
}

void TestPageReport::searchAndWait(CPageReport& page)
{
    // `search()` returns before the query ends, so the page is polled until `isQueryRunning` turns
    // false or 30 seconds pass.
    page.search();
    QTRY_VERIFY_WITH_TIMEOUT(!page.isQueryRunning(), kWaitMs);
}

void TestPageReport::listsTheServiceReports()
{
    RecordingPrompter prompter;
    CPageReport page(prompter);
    page.resize(1100, 540);
    page.show();
    searchAndWait(page);
    // The demo account: one unviewed report for each of its five recordings.
    QCOMPARE(page.list().itemCount(), 5);
    // `lastPage` is 0-based: 0 means the five rows fit on one page.
    QCOMPARE(page.pager().lastPage(), 0);
    for (int row = 0; row < 5; ++row) {
        QCOMPARE(page.list().cellText(row, 0), text(kNotViewed));
        // Rows follow the order of `reports()`, so column 1 of row i is the file name of report i.
        QCOMPARE(page.list().cellText(row, 1), page.reports().at(size_t(row)).fileName);
        QVERIFY(!page.list().cellText(row, 5).isEmpty());
    }
    // `Details` stays disabled until one row is selected.
    QVERIFY(!page.view().isItemEnabled(CPageReport::Details));
    page.list().selectRow(1);
    QVERIFY(page.view().isItemEnabled(CPageReport::Details));

    // Only viewed reports: none yet.
    click(page, CPageReport::Unviewed);
    searchAndWait(page);
    QCOMPARE(page.list().itemCount(), 0);
    // An empty result raises no warning.
    QVERIFY(prompter.warningIds().isEmpty());
}

// Both boxes start checked and the test unchecks those marked false. `stateSelection` is two
// characters, viewed first, `"1"` for checked. With neither box checked, `Search` is disabled.
void TestPageReport::stateBoxes_data()
{
    QTest::addColumn<bool>("viewed");
    QTest::addColumn<bool>("unviewed");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<bool>("searchEnabled");
    QTest::newRow("both") << true << true << QStringLiteral("11") << true;
    QTest::newRow("viewed only") << true << false << QStringLiteral("10") << true;
    QTest::newRow("unviewed only") << false << true << QStringLiteral("01") << true;
    QTest::newRow("neither") << false << false << QStringLiteral("00") << false;
}

void TestPageReport::stateBoxes()
{
    QFETCH(bool, viewed);
    QFETCH(bool, unviewed);
    QFETCH(QString, selection);
    QFETCH(bool, searchEnabled);
    RecordingPrompter prompter;
    CPageReport page(prompter);
    page.show();
    QVERIFY(page.view().itemCheck(CPageReport::Viewed));
    QVERIFY(page.view().itemCheck(CPageReport::Unviewed));
    if (!viewed)
        click(page, CPageReport::Viewed);
    if (!unviewed)
        click(page, CPageReport::Unviewed);
    QCOMPARE(page.stateSelection(), selection);
    QCOMPARE(page.view().isItemEnabled(CPageReport::Search), searchEnabled);
}

// User types 0 to 4; only 1 and 3 show the name and phone filters.
void TestPageReport::filtersFollowTheUserType_data()
{
    QTest::addColumn<int>("userType");
    QTest::addColumn<bool>("visible");
    QTest::newRow("general") << 0 << false;
    QTest::newRow("trial") << 1 << true;
    QTest::newRow("shop") << 2 << false;
    QTest::newRow("organisation") << 3 << true;
    QTest::newRow("community") << 4 << false;
}

void TestPageReport::filtersFollowTheUserType()
{
    QFETCH(int, userType);
    QFETCH(bool, visible);
    RecordingPrompter prompter;
    CPageReport page(prompter);
    page.show();

    // The fake server answers the two login requests in queue order: first with a token, then with
    // a user record whose `ut` is the type under test.
    FakeHttpServer server;
    pointServiceClientAt(server.port());
    server.pushJson(R"({"en":0,"tk":"T1"})");
    server.pushJson(QStringLiteral(R"({"en":0,"un":"x","ut":%1})").arg(userType).toUtf8());
    auto user = UserInformation::create();
    QString message;
    // `userLogin` is expected to return 1, after which `CurrentUser` holds the type from the
    // second reply.
    QCOMPARE(user->userLogin(QStringLiteral("10086"), QString(64, QLatin1Char('a')), 0, 0, message), 1);
    QCOMPARE(CurrentUser::get()->userType(), userType);
    // `userChanged` makes the page apply the logged-in user's type to the filters.
    page.userChanged();
    for (int id : {CPageReport::NameLabel, CPageReport::PhoneLabel})
        QCOMPARE(page.view().isItemVisible(id), visible);
    for (int id : {CPageReport::Name, CPageReport::Phone}) {
        // Each field is found by an object name equal to its item id.
        auto* field = page.findChild<QWidget*>(QString::number(id));
        QVERIFY(field);
        QCOMPARE(field->isVisible(), visible);
    }

    // Nobody logged in: hidden.
    page.clear();
    CurrentUser::release();
    page.userChanged();
    QVERIFY(!page.view().isItemVisible(CPageReport::NameLabel));
}

// When the dialog reports the report as shown, the row's state turns to the viewed text; otherwise
// it keeps the not-viewed text.
void TestPageReport::detailsOpenTheDialogAndMarkTheRowViewed_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("state");
    QTest::newRow("shown") << true << int(kViewed);
    // The fetch failed or the user stopped it: the report was not seen.
    QTest::newRow("not shown") << false << int(kNotViewed);
}

void TestPageReport::detailsOpenTheDialogAndMarkTheRowViewed()
{
    QFETCH(bool, shown);
    QFETCH(int, state);
    RecordingPrompter prompter;
    CPageReport page(prompter);
    page.show();
    QStringList opened;
    QWidget* parent = nullptr;
    // The callback records its parent and the report's `dataId`, checks row 2 while the report is
    // open, and returns `shown`.
    page.setReportDialog([&](QWidget* over, const ReportInformation& report) {
        parent = over;
        opened.append(report.dataId);
        // The row is still as the service sent it while the report is open.
        [&] { QCOMPARE(page.list().cellText(2, 0), text(kNotViewed)); }();
        return shown;
    });
    searchAndWait(page);
    QVERIFY(page.list().itemCount() > 2);
    page.list().selectRow(2);
    click(page, CPageReport::Details);
    QCOMPARE(opened, QStringList{page.reports().at(2).dataId});
    // The dialog is parented to the page's top-level window.
    QCOMPARE(parent, page.window());
    QCOMPARE(page.list().cellText(2, 0), text(state));
    // Only the opened row changes state, and the row count stays at five.
    QCOMPARE(page.list().cellText(1, 0), text(kNotViewed));
    QCOMPARE(page.list().itemCount(), 5);
}

// With no report dialog set, `Details` leaves the row not viewed and makes no prompter request.
void TestPageReport::detailsWithoutADialogChangeNothing()
{
    RecordingPrompter prompter;
    CPageReport page(prompter);
    page.show();
    searchAndWait(page);
    page.list().selectRow(0);
    click(page, CPageReport::Details);
    QCOMPARE(page.list().cellText(0, 0), text(kNotViewed));
    QVERIFY(prompter.requests().isEmpty());
}

void TestPageReport::deadServiceShowsTheQueryFailure()
{
    // The client now points where no service answers, so the search ends with one warning, id
    // `4026`, and an empty list.
    pointServiceClientAtNothing();
    RecordingPrompter prompter;
    CPageReport page(prompter);
    page.show();
    searchAndWait(page);
    QCOMPARE(prompter.warningIds(), (QList<int>{4026}));
    QCOMPARE(page.list().itemCount(), 0);
    pointServiceClientAt(m_service.httpPort(), 5);
    // After pointing back at the reference service, the next search lists the five reports again.
    searchAndWait(page);
    QCOMPARE(page.list().itemCount(), 5);
}

void TestPageReport::selectRows(CPageReport& page, const QList<int>& rows)
{
    QWidget* viewport = page.list().viewport();
    for (int row : rows) {
        // Each click lands on the centre of the row's column-2 cell, in viewport coordinates.
        const QRect cell = page.list().visualRect(page.list().model()->index(row, 2));
        QTest::mouseClick(viewport, Qt::LeftButton, row == rows.first() ? Qt::NoModifier : Qt::ControlModifier,
                          cell.center());
    }
}

// The method relies on `click()` returning only after the summary closes. A 50 ms timer keeps
// firing meanwhile and finds the visible top-level widget named `"reportBatchSummary"`. It copies
// the widget's `"written"` and `"failed"` lists and presses Return on it. `seen` limits this to
// one summary.
QStringList TestPageReport::exportAndReadSummary(CPageReport& page, QStringList* failedLines)
{
    QStringList written;
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QLatin1String("reportBatchSummary") && top->isVisible() && !seen) {
                seen = true;
                for (const char* name : {"written", "failed"}) {
                    // The list's name picks which output list receives its items.
                    QStringList& lines = QByteArray(name) == "written" ? written : *failedLines;
                    if (auto* list = top->findChild<QListWidget*>(QLatin1String(name))) {
                        for (int i = 0; i < list->count(); ++i)
                            lines.append(list->item(i)->text());
                    }
                }
                QTest::keyClick(top, Qt::Key_Return);
            }
        }
    });
    poll.start(50);
    click(page, CPageReport::ExportPdf);
    // Without a summary, a one-line marker list is returned so the caller's comparisons fail.
    return seen ? written : QStringList{QStringLiteral("no summary")};
}

void TestPageReport::exportSavesTheSelectedReportsAsPdfFiles()
{
    RecordingPrompter prompter;
    CPageReport page(prompter);
    page.resize(1100, 540);
    page.show();
    searchAndWait(page);
    QCOMPARE(page.list().itemCount(), 5);
    // With no row selected, export is disabled.
    QVERIFY(!page.view().isItemEnabled(CPageReport::ExportPdf));
    // Real clicks exercise the Ctrl multi-selection, giving rows 0, 2 and 3.
    selectRows(page, {0, 2, 3});
    QCOMPARE(page.list().selectedRows(), (QList<int>{0, 2, 3}));
    QVERIFY(page.view().isItemEnabled(CPageReport::ExportPdf));
    // One report opens, not three.
    QVERIFY(!page.view().isItemEnabled(CPageReport::Details));

    QTemporaryDir folder;
    QWidget* chooserParent = nullptr;
    // The chooser records its parent and always returns the temporary folder.
    page.setFolderChooser([&](QWidget* parent) {
        chooserParent = parent;
        return folder.path();
    });
    QStringList failed;
    const QStringList written = exportAndReadSummary(page, &failed);
    QCOMPARE(chooserParent, page.window());
    QCOMPARE(failed, QStringList());
    QCOMPARE(written.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const ReportInformation& report = page.reports().at(size_t(QList<int>{0, 2, 3}.at(i)));
        // Written lines come in selected-row order. Each is a file name that starts with the
        // report's name and a space and contains the base name of the report's file.
        QVERIFY2(written.at(i).startsWith(report.name + QLatin1Char(' ')), qPrintable(written.at(i)));
        QVERIFY(written.at(i).contains(QFileInfo(report.fileName).completeBaseName()));
        QFile pdf(QDir(folder.path()).filePath(written.at(i)));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // `%PDF-` is the header every PDF file begins with.
        QVERIFY(pdf.read(5) == "%PDF-");
    }
    // Exactly one file per selected report, and nothing else.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 3);
    // The service marked them viewed when they were fetched; so does the list.
    for (int row : {0, 2, 3})
        QCOMPARE(page.list().cellText(row, 0), text(kViewed));
    QCOMPARE(page.list().cellText(1, 0), text(kNotViewed));
    // The page is enabled again once the export finishes.
    QVERIFY(page.isEnabled());
}

// Rows 1 and 4 are selected after a successful search, then the service is made unreachable, so
// every fetch fails.
void TestPageReport::exportTellsWhyReportsWereNotSaved()
{
    RecordingPrompter prompter;
    CPageReport page(prompter);
    page.show();
    searchAndWait(page);
    selectRows(page, {1, 4});
    QTemporaryDir folder;
    page.setFolderChooser([&](QWidget*) { return folder.path(); });
    pointServiceClientAtNothing();
    QStringList failed;
    QCOMPARE(exportAndReadSummary(page, &failed), QStringList());
    QCOMPARE(failed.size(), 2);
    for (const QString& line : failed) {
        // "NAME.pdf: why".
        QVERIFY2(line.contains(QStringLiteral(".pdf: ")) && !line.section(QStringLiteral(".pdf: "), 1).isEmpty(),
                 qPrintable(line));
    }
    // Hidden files are included too, so no file of any kind may be left behind.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    // A failed fetch leaves the row not viewed.
    QCOMPARE(page.list().cellText(1, 0), text(kNotViewed));

    // No folder chosen: nothing happens.
    bool asked = false;
    page.setFolderChooser([&](QWidget*) {
        asked = true;
        return QString();
    });
    click(page, CPageReport::ExportPdf);
    // The chooser was asked; an empty path ends the export with nothing else to check.
    QVERIFY(asked);
}

QTEST_MAIN(TestPageReport)
#include "test_pagereport.moc"
