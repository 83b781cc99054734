/*
 * Drives the report dialog through its layout and keys, its scaled page preview, the
 * signature-picker rule, PDF export, and the fetch that opens a report over a window. documentWith
 * builds a document from one summary page plus a chosen number of green PNG strips. pdfPages
 * counts the pages of an exported file with the external pdfinfo tool. The fetch tests pair a
 * FakeHttpServer with OpeningOverWindow, which installs a token and shows a parent window.
 * ScreenWatch polls the top-level widgets every 20 ms, recording and closing what appears while
 * the blocking showReport call runs.
 */
#include "core/common/appsettings.h"
#include "core/common/programpaths.h"
#include "core/common/uitext.h"
#include "core/data/reportinformation.h"
#include "core/report/signaturecodec.h"
#include "core/service/serviceconfig.h"
#include "core/service/servicetoken.h"
#include "support/fakehttpserver.h"
#include "support/servicetarget.h"
#include "ui/dialogs/colorstatic.h"
#include "ui/dialogs/suredlg.h"
#include "ui/dialogs/warndlg.h"
#include "ui/kui/layoutview.h"
#include "ui/kui/uiresources.h"
#include "ui/report/autoreportdlg.h"
#include "ui/report/printprevwnd.h"
#include "ui/report/scrollwnd.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Every strip is the same PNG of a solid green 794 by 1123 image, so any strip page can be checked
// by a single colour; with strips = 3 the document holds three copies of that one buffer. The
// signature is passed through unchanged, letting exportPdf meet one that does not decode.
ReportDocument documentWith(int strips, const QString& signature = QString())
{
    ReportInformation report;
    report.dataId = QStringLiteral("86400001");
    report.name = QStringLiteral("Zhang");
    report.assessment = QStringLiteral("Sinus rhythm");
    report.signature = signature;
    ReportPageOptions options;
    options.title = QStringLiteral("Title");
    options.showSignature = true;
    QImage strip(794, 1123, QImage::Format_RGB32);
    strip.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // Encoding into an in-memory buffer gives the raw PNG bytes that ReportDocument takes for each
    // strip.
    strip.save(&buffer, "PNG");
    return ReportDocument(report, options, QList<QByteArray>(strips, png));
}

// Returns the count pdfinfo prints on its "Pages:" line, or -1 when no such line appears, as when
// the tool fails or the file is not a PDF; it waits up to 60 seconds for the process.
int pdfPages(const QString& path)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    info.waitForFinished(60000);
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    for (const QString& line : out.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Pages:"))) {
            // mid(6) drops the six characters of "Pages:", so "Pages:   4" trims to "4" and yields
            // 4.
            return line.mid(6).trimmed().toInt();
        }
    }
    return -1;
}

} // namespace

// Qt Test runs initTestCase before the first test and cleanupTestCase after the last, so every
// test sees the English strings, the lookup and the temporary program folder.
class TestAutoReportDlg : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void layoutAndKeys();
    void previewPages_data();
    void previewPages();
    void signaturePicker_data();
    void signaturePicker();
    void exportPdf_data();
    void exportPdf();
    void exportPdfByTypedName_data();
    void exportPdfByTypedName();
    void slowServiceLeavesTheWindowResponsive();
    void pausedServiceCanBeCancelledAtOnce_data();
    void pausedServiceCanBeCancelledAtOnce();
    void failedFetchSaysWhy_data();
    void failedFetchSaysWhy();

private:
    // The program folder for the whole test case; the settings read at start and the transfer port
    // written by failedFetchSaysWhy land here and are removed with the folder.
    QTemporaryDir m_home;
};

void TestAutoReportDlg::initTestCase()
{
    // English strings make the compared texts such as "Print" and the progress label match; the
    // lookup captures the table by value, so it stays valid after this function returns.
    UiResources::instance().load(QStringLiteral("1"), QStringLiteral("en_US"));
    const StringTable strings = UiResources::instance().strings();
    UiText::setLookup([strings](int id) { return strings.text(id); });
    QVERIFY(m_home.isValid());
    ProgramPaths::instance().setProgramDir(m_home.path() + QLatin1Char('/'));
    // Settings are read from the empty temporary folder before any dialog is built from them.
    QVERIFY(AppSettings::instance().Read());
}

void TestAutoReportDlg::cleanupTestCase()
{
    // Resets the lookup once the tests are done with the captured table.
    UiText::setLookup({});
}

void TestAutoReportDlg::layoutAndKeys()
{
    CAutoReportDlg dialog(documentWith(0));
    QCOMPARE(dialog.size(), QSize(797, 700));
    // Each id must name an item in the layout view; a missing one is reported by its number.
    for (int id : {504, 13088, 13099, 13100}) {
        QVERIFY2(dialog.view().item(id) != nullptr, qPrintable(QString::number(id)));
    }
    QCOMPARE(dialog.view().itemText(13088), QStringLiteral("Print"));
    // The scroll host is found by its object name, the id as a string, and must be the custom
    // scroll window.
    QVERIFY(qobject_cast<CScrollWnd*>(dialog.findChild<QWidget*>(QStringLiteral("13027"))) != nullptr);
    // Enter prints; nothing in the dialog destroys anything.
    QCOMPARE(dialog.mainButton(), 13088);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Escape closes the dialog with result 2 rather than the main button's id, so it does not act
    // as Enter does.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), 2);
}

void TestAutoReportDlg::previewPages_data()
{
    QTest::addColumn<int>("strips");
    QTest::newRow("no strips") << 0;
    QTest::newRow("three strips") << 3;
}

void TestAutoReportDlg::previewPages()
{
    QFETCH(int, strips);
    CAutoReportDlg dialog(documentWith(strips));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    CPrintPrevWnd& preview = dialog.preview();
    // The pages are scaled to the host's width: nothing lies beyond a horizontal scroll.
    const int shown = dialog.scrollHost().viewport()->width();
    QVERIFY(shown <= 794);
    QCOMPARE(preview.width(), shown);
    QVERIFY(!dialog.scrollHost().horizontalScrollBar()->isVisible());
    QCOMPARE(preview.pageHeight(), qRound(shown * 1123.0 / 794));
    QCOMPARE(preview.height(), (1 + strips) * preview.pageHeight());
    QCOMPARE(preview.page(0).size(), QSize(shown, preview.pageHeight()));
    QScrollBar* bar = dialog.scrollHost().verticalScrollBar();
    // Arrow steps move 12 pixels, a page step moves one viewport height, and the range ends where
    // the preview's bottom meets the viewport's bottom.
    QCOMPARE(bar->singleStep(), 12);
    QCOMPARE(bar->pageStep(), dialog.scrollHost().viewport()->height());
    QCOMPARE(bar->maximum(), preview.height() - dialog.scrollHost().viewport()->height());
    // Scrolling moves the preview window inside its host.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    // A preview shorter than a viewport plus a page has a maximum below the page step, so one step
    // stops at the maximum; the preview then sits that many pixels above the host's top.
    QCOMPARE(bar->value(), std::min(bar->pageStep(), bar->maximum()));
    QCOMPARE(preview.y(), -bar->value());
    if (strips > 0) {
        // The last page is a strip, so its middle shows the strip's green; the summary page's
        // corner is white paper.
        QCOMPARE(preview.page(strips).pixelColor(400, 600), QColor(Qt::green));
    }
    QCOMPARE(preview.page(0).pixelColor(2, 2), QColor(Qt::white));
}

void TestAutoReportDlg::signaturePicker_data()
{
    QTest::addColumn<int>("userType");
    QTest::addColumn<QString>("signature");
    QTest::addColumn<bool>("offered");
    // Only user type 3 with no signature is offered the picker; a signature already present,
    // another user type or nobody logged in means none.
    QTest::newRow("organisation, unsigned") << 3 << QString() << true;
    QTest::newRow("organisation, signed") << 3 << QStringLiteral("eNpLTEoGAAJNASc=") << false;
    QTest::newRow("ordinary user") << 4 << QString() << false;
    QTest::newRow("nobody logged in") << 0 << QString() << false;
}

void TestAutoReportDlg::signaturePicker()
{
    QFETCH(int, userType);
    QFETCH(QString, signature);
    QFETCH(bool, offered);
    QCOMPARE(CAutoReportDlg::offersSignaturePicker(userType, signature), offered);
}

void TestAutoReportDlg::exportPdf_data()
{
    QTest::addColumn<int>("strips");
    QTest::addColumn<QString>("signature");
    QTest::addColumn<bool>("exported");
    QTest::newRow("summary only") << 0 << QString() << true;
    QTest::newRow("three strips") << 3 << QString() << true;
    // A signature that does not decode makes exportPdf return false and leave no file at the path.
    QTest::newRow("signature that does not decode") << 3 << QStringLiteral("!!!!") << false;
}

void TestAutoReportDlg::exportPdf()
{
    QFETCH(int, strips);
    QFETCH(QString, signature);
    QFETCH(bool, exported);
    // Page counts come from pdfinfo, so the test is skipped rather than failed where the tool is
    // absent.
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty()) {
        QSKIP("pdfinfo (poppler-utils) is not installed; scripts/setup installs it");
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    CAutoReportDlg dialog(documentWith(strips, signature));
    QCOMPARE(dialog.exportPdf(path), exported);
    if (exported) {
        // One summary page plus one per strip: three strips give four pages.
        QCOMPARE(pdfPages(path), 1 + strips);
    } else {
        // A document that failed half way is not left behind as if it were the report.
        QVERIFY(!QFile::exists(path));
    }
}

void TestAutoReportDlg::exportPdfByTypedName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written"); // empty: nothing can be written there
    QTest::addColumn<bool>("replacing");  // the written file is there before, and the user agrees to replace it
    // ".pdf" is appended unless the name already ends in it, so "typed.v2" becomes "typed.v2.pdf".
    QTest::newRow("without extension") << QStringLiteral("typed") << QStringLiteral("typed.pdf") << false;
    QTest::newRow("with extension") << QStringLiteral("typed.pdf") << QStringLiteral("typed.pdf") << false;
    QTest::newRow("another extension") << QStringLiteral("typed.v2") << QStringLiteral("typed.v2.pdf") << false;
    QTest::newRow("another extension, replacing")
        << QStringLiteral("typed.v2") << QStringLiteral("typed.v2.pdf") << true;
    // A name inside a folder that does not exist gives no file, only the failure message naming
    // the path with ".pdf" added.
    QTest::newRow("folder that is not there") << QStringLiteral("missing/typed") << QString() << false;
}

void TestAutoReportDlg::exportPdfByTypedName()
{
    // The user clicks "Export PDF", finds the subject's name and the recording's start offered as the
    // file name, types a name of their own and reads where the file went.
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QFETCH(bool, replacing);
    QTemporaryDir dir;
    // The target exists beforehand, so the dialog has to ask before replacing it.
    if (replacing) {
        QFile old(dir.filePath(written));
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    }
    ReportInformation report;
    report.name = QStringLiteral("陈梅");
    report.startTime = QStringLiteral("2026-12-10 09:00:00");
    // The dialog opens in the documents folder, or at home when there is none.
    const QByteArray home = qgetenv("HOME");
    // HOME points at the temporary folder so the file dialog opens there and the typed name lands
    // in it; the scope guard restores HOME however the test leaves.
    qputenv("HOME", QFile::encodeName(dir.path()));
    const auto restoreHome = qScopeGuard([&] { qputenv("HOME", home); });
    CAutoReportDlg dialog(ReportDocument(report, ReportPageOptions()));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QString offered;
    QString question;
    QString message;
    // The dialogs opened by the click run their own event loops, and this timer fires inside them:
    // it fills the file dialog once, then records and confirms the replace question and the result
    // box with Return.
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible()) {
                continue;
            }
            // offered being empty keeps the file dialog from being filled a second time if it is
            // still visible on a later tick.
            if (auto* files = qobject_cast<QFileDialog*>(top); files != nullptr && offered.isEmpty()) {
                auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                offered = name->text();
                name->setText(typed);
                static_cast<QDialog*>(files)->accept();
            } else if (auto* ask = qobject_cast<CSureDlg*>(top)) {
                for (const CColorStatic* text : ask->findChildren<CColorStatic*>()) {
                    question += text->text();
                }
                QTest::keyClick(ask, Qt::Key_Return);
            } else if (auto* box = qobject_cast<CWarnDlg*>(top)) {
                for (const CColorStatic* text : box->findChildren<CColorStatic*>()) {
                    message += text->text();
                }
                QTest::keyClick(box, Qt::Key_Return);
            }
        }
    });
    watch.start();
    auto* button = qobject_cast<QPushButton*>(dialog.view().item(13100));
    QVERIFY(button != nullptr);
    // click returns only once the export and every dialog the timer answered have finished, so
    // everything below is already settled.
    button->click();
    watch.stop();

    // The offered name joins the subject's name and the start time, with the time's colons turned
    // into hyphens, and adds ".pdf".
    QCOMPARE(offered, QStringLiteral("陈梅 2026-12-10 09-00-00.pdf"));
    if (written.isEmpty()) {
        QCOMPARE(message, QStringLiteral("The report could not be saved as a PDF file: %1")
                              .arg(QDir::toNativeSeparators(dir.filePath(typed + QStringLiteral(".pdf")))));
        return;
    }
    // Exactly one file remains: a replaced file was overwritten, not kept beside the new one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
    QFile pdf(dir.filePath(written));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // The file starts with the PDF header, so it holds the new document and not the three bytes
    // "old".
    QVERIFY(pdf.read(4) == "%PDF");
    // The replace question appears only when the file was there before.
    QCOMPARE(question,
             replacing
                 ? QStringLiteral("%1 already exists. Replace it?").arg(QDir::toNativeSeparators(dir.filePath(written)))
                 : QString());
    QCOMPARE(
        message,
        QStringLiteral("The report was saved as a PDF file: %1").arg(QDir::toNativeSeparators(dir.filePath(written))));
}

// What the screen shows while a report is opened over `window`, looked at every 20 ms: the progress
// window (handed once to onProgress when it first shows), the warning box and the report, each closed
// as soon as it is seen.
class ScreenWatch
{
public:
    ScreenWatch(const QWidget& window, std::function<void(QProgressDialog&)> onProgress)
    {
        m_timer.setInterval(20);
        // window is captured by reference; each test declares the watch after OpeningOverWindow,
        // so the watch is destroyed first.
        QObject::connect(&m_timer, &QTimer::timeout, [this, &window, onProgress = std::move(onProgress)] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* progress = qobject_cast<QProgressDialog*>(top);
                // progressText doubles as the seen-once flag, so onProgress is called a single
                // time per watch.
                if (progress != nullptr && progress->isVisible() && progressText.isEmpty()) {
                    progressText = progress->labelText();
                    // Records whether the parent still took input when the progress window
                    // appeared; the tests expect it disabled then.
                    windowTookInput = window.isEnabled();
                    onProgress(*progress);
                }
                auto* warning = qobject_cast<CWarnDlg*>(top);
                if (warning != nullptr && warning->isVisible()) {
                    // Collects the text of the child whose object name is that id string, then
                    // closes the warning with Return so the caller can continue.
                    warnings.append(warning->findChild<CColorStatic*>(QStringLiteral("11003"))->text());
                    QTest::keyClick(warning, Qt::Key_Return);
                }
                auto* report = qobject_cast<CAutoReportDlg*>(top);
                if (report != nullptr && report->isVisible()) {
                    reportShown = true;
                    // A report that opens is closed with Escape so the blocking showReport call
                    // can return.
                    QTest::keyClick(report, Qt::Key_Escape);
                }
            }
        });
        m_timer.start();
    }

    // Filled from the timer while showReport blocks and read by the test once it has returned.
    QString progressText;
    bool windowTookInput = true;
    QStringList warnings;
    bool reportShown = false;

private:
    QTimer m_timer;
};

// A logged-in client and the shown window a report opens over; at the end of the test the token goes
// and a request the service still holds is let go.
class OpeningOverWindow
{
public:
    explicit OpeningOverWindow(FakeHttpServer& service)
        : m_service(service)
    {
        // The token is in place before any fetch, so requests go out as a logged-in client.
        ServiceToken::instance().replace(QStringLiteral("T1"));
        window.show();
    }
    ~OpeningOverWindow()
    {
        // Releasing a held request lets a reply the test never freed end; clearing the token keeps
        // later tests from starting logged in.
        m_service.releaseHeld();
        ServiceToken::instance().clear();
    }
    OpeningOverWindow(const OpeningOverWindow&) = delete;
    OpeningOverWindow& operator=(const OpeningOverWindow&) = delete;

    QWidget window;

private:
    FakeHttpServer& m_service;
};

void TestAutoReportDlg::slowServiceLeavesTheWindowResponsive()
{
    // The service takes the figures request and says nothing until the test lets it go: meanwhile the
    // window must keep painting, refuse input and, after a moment, say what it is waiting for.
    FakeHttpServer service;
    // The server holds this request open, so the fetch ends only when the progress callback
    // releases it.
    service.push({200, QByteArray(), FakeHttpServer::Reply::Kind::NeverAnswer});
    pointServiceClientAt(service.port(), 30);
    OpeningOverWindow opening(service);
    QWidget& window = opening.window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Releasing the request as soon as the progress window shows ends the wait without any
    // figures.
    const ScreenWatch watch(window, [&](QProgressDialog&) { service.releaseHeld(); });
    ReportInformation report;
    report.dataId = QStringLiteral("86400001");
    // Let go without an answer, the figures are missing: no report with blank figures, but why.
    QVERIFY(!CAutoReportDlg::showReport(&window, report));

    // The progress label shows the wait lasted long enough for the window to appear; the parent
    // was disabled then and is enabled again afterwards.
    QCOMPARE(watch.progressText, QStringLiteral("Reading the report, please wait..."));
    QVERIFY(!watch.windowTookInput);
    QVERIFY(!watch.reportShown);
    // One warning: message 4094 filled with message 4000, built through UiText so the check
    // follows the loaded strings.
    QCOMPARE(watch.warnings, QStringList{UiText::filled(4094, UiText::text(4000))});
    QVERIFY(window.isEnabled());
}

void TestAutoReportDlg::pausedServiceCanBeCancelledAtOnce_data()
{
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("cancel button") << false;
    QTest::newRow("Escape") << true;
}

void TestAutoReportDlg::pausedServiceCanBeCancelledAtOnce()
{
    QFETCH(bool, byEscape);
    // The service accepts the request and never answers; its time-outs are far longer than the test.
    FakeHttpServer service;
    service.push({200, QByteArray(), FakeHttpServer::Reply::Kind::NeverAnswer});
    pointServiceClientAt(service.port(), 600);
    OpeningOverWindow opening(service);
    QWidget& window = opening.window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QElapsedTimer sinceCancel;
    const ScreenWatch watch(window, [&](QProgressDialog& progress) {
        // The first push button inside the progress window is taken to be its cancel button.
        auto* cancel = progress.findChild<QPushButton*>();
        if (cancel == nullptr) {
            // Nothing to press: let the service go, so that the test ends and fails.
            service.releaseHeld();
            return;
        }
        // Timing starts just before cancelling, so the elapsed time measures only how fast
        // showReport returns afterwards.
        sinceCancel.start();
        if (byEscape) {
            QTest::keyClick(&progress, Qt::Key_Escape);
        } else {
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
    });
    ReportInformation report;
    report.dataId = QStringLiteral("86400001");
    QVERIFY(!CAutoReportDlg::showReport(&window, report));
    QVERIFY(sinceCancel.isValid());
    // Under two seconds while the time-outs are far longer means the cancel stopped the request
    // instead of waiting it out.
    QVERIFY2(sinceCancel.elapsed() < 2000, qPrintable(QString::number(sinceCancel.elapsed())));
    // The user asked to stop: nothing to tell them, no report.
    QVERIFY(watch.warnings.isEmpty());
    QVERIFY(!watch.reportShown);
    QVERIFY(window.isEnabled());
}

void TestAutoReportDlg::failedFetchSaysWhy_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<int>("reasonId");
    QTest::addColumn<bool>("namesTransferPort");
    // Each row names a service mode for servicePortIn, the reason message expected inside message
    // 4094, and whether that reason names the TCP transfer port or the HTTP port.
    QTest::newRow("figures: service refused") << QStringLiteral("refused") << 4091 << false;
    QTest::newRow("figures: service paused") << QStringLiteral("paused") << 4092 << false;
    QTest::newRow("strips: transfer refused") << QStringLiteral("no strips") << 4091 << true;
}

void TestAutoReportDlg::failedFetchSaysWhy()
{
    QFETCH(QString, service);
    QFETCH(int, reasonId);
    QFETCH(bool, namesTransferPort);
    FakeHttpServer http;
    const int httpPort = servicePortIn(http, service);
    // In the "no strips" row this figures answer is served, so the failure comes later from the
    // transfer on the unused TCP port.
    http.pushJson(R"({"en":0,"vl":[{"un":"Zhang","dct":"60"}]})");
    pointServiceClientAt(httpPort, 60);
    // The whole fetch has one deadline, here far shorter than the stall time-out.
    ServiceConfig::Values values = ServiceConfig::instance().values();
    values.requestDeadlineMs = 1500;
    ServiceConfig::instance().setValues(values);
    // Nothing listens on an unused loopback port; writing it as the transfer port and re-reading
    // the settings makes the dialog try it.
    const int tcpPort = unusedLoopbackPort();
    AppSettings::WriteValue(QStringLiteral("SERVER"), QStringLiteral("tcpport"), QString::number(tcpPort));
    QVERIFY(AppSettings::instance().Read());
    OpeningOverWindow opening(http);
    QWidget& window = opening.window;
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const ScreenWatch watch(window, [](QProgressDialog&) {});
    ReportInformation report;
    report.dataId = QStringLiteral("86400001");
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!CAutoReportDlg::showReport(&window, report));
    // Ten seconds bounds the whole fetch: the 1500 ms deadline, not the longer stall time-out,
    // must be what ends it.
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
    const QString endpoint = QStringLiteral("127.0.0.1:%1").arg(namesTransferPort ? tcpPort : httpPort);
    QCOMPARE(watch.warnings, QStringList{UiText::filled(4094, UiText::filled(reasonId, endpoint))});
    QVERIFY(!watch.reportShown);
    QVERIFY(window.isEnabled());
}

QTEST_MAIN(TestAutoReportDlg)
#include "test_autoreportdlg.moc"
