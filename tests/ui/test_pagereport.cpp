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

#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int kWaitMs = 30000;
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

private:
    void useService();
    static void searchAndWait(CPageReport& page);
    static void click(CPageReport& page, int item) { QTest::mouseClick(page.view().item(item), Qt::LeftButton); }
    static QString text(int id) { return UiResources::instance().text(id); }

    QTemporaryDir m_home;
    ReferenceService m_service;
};

void TestPageReport::initTestCase()
{
    QVERIFY(m_home.isValid());
    ProgramPaths::instance().setProgramDir(m_home.path() + QLatin1Char('/'));
    QVERIFY(AppSettings::instance().Read());
    DbControl::DBInit(m_home.filePath(QStringLiteral("movira.db")));
    UiResources::instance().load(QStringLiteral("0"), QStringLiteral("zh_CN"));
    REQUIRE_REFERENCE_SERVICE(m_service, true);
}

void TestPageReport::useService()
{
    QVERIFY(!useDemoAccount(m_service).isEmpty());
}

void TestPageReport::searchAndWait(CPageReport& page)
{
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
    QCOMPARE(page.pager().lastPage(), 0);
    for (int row = 0; row < 5; ++row) {
        QCOMPARE(page.list().cellText(row, 0), text(kNotViewed));
        QCOMPARE(page.list().cellText(row, 1), page.reports().at(size_t(row)).fileName);
        QVERIFY(!page.list().cellText(row, 5).isEmpty());
    }
    QVERIFY(!page.view().isItemEnabled(CPageReport::Details));
    page.list().selectRow(1);
    QVERIFY(page.view().isItemEnabled(CPageReport::Details));

    // Only viewed reports: none yet.
    click(page, CPageReport::Unviewed);
    searchAndWait(page);
    QCOMPARE(page.list().itemCount(), 0);
    QVERIFY(prompter.warningIds().isEmpty());
}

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

    FakeHttpServer server;
    pointServiceClientAt(server.port());
    server.pushJson(R"({"en":0,"tk":"T1"})");
    server.pushJson(QStringLiteral(R"({"en":0,"un":"x","ut":%1})").arg(userType).toUtf8());
    auto user = UserInformation::create();
    QString message;
    QCOMPARE(user->userLogin(QStringLiteral("10086"), QString(64, QLatin1Char('a')), 0, 0, message), 1);
    QCOMPARE(CurrentUser::get()->userType(), userType);
    page.userChanged();
    for (int id : {CPageReport::NameLabel, CPageReport::PhoneLabel})
        QCOMPARE(page.view().isItemVisible(id), visible);
    for (int id : {CPageReport::Name, CPageReport::Phone}) {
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
    QCOMPARE(parent, page.window());
    QCOMPARE(page.list().cellText(2, 0), text(state));
    QCOMPARE(page.list().cellText(1, 0), text(kNotViewed));
    QCOMPARE(page.list().itemCount(), 5);
}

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
    pointServiceClientAtNothing();
    RecordingPrompter prompter;
    CPageReport page(prompter);
    page.show();
    searchAndWait(page);
    QCOMPARE(prompter.warningIds(), (QList<int>{4026}));
    QCOMPARE(page.list().itemCount(), 0);
    pointServiceClientAt(m_service.httpPort(), 5);
    searchAndWait(page);
    QCOMPARE(page.list().itemCount(), 5);
}

QTEST_MAIN(TestPageReport)
#include "test_pagereport.moc"
