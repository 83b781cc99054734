/*
 * Renders the report dialog and the boxes around a report for one language as PNG files named
 * "217-<language>…" in a folder, and returns how many saves succeeded. sampleReport builds a
 * signed report from fixed figures, and longestDayReport widens every figure of it. renderReport
 * first installs a text lookup over the loaded strings, because the sample report and every dialog
 * read their texts through UiText. It then shows each widget, lets pending events lay it out and
 * paint it, and grabs it, or paints a page straight into an image. The lookup is cleared before
 * returning.
 */
#include "galleryreport.h"

#include "core/common/uitext.h"
#include "core/data/reportinformation.h"
#include "core/report/reportfilename.h"
#include "core/report/signaturecodec.h"
#include "core/service/transportfailure.h"
#include "ui/dialogs/warndlg.h"
#include "ui/kui/uiresources.h"
#include "ui/report/autoreportdlg.h"
#include "ui/report/printprevwnd.h"
#include "ui/report/reportloading.h"
#include "ui/report/scrollwnd.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QProgressDialog>
#include <QScrollBar>

namespace {

// A scribble standing in for a physician's signature.
QString sampleSignature()
{
    // A 200 by 100 white canvas; both curves stay inside it, from x 10 to 190.
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(20, 40, 120), 5));
    QPainterPath path(QPointF(10, 70));
    path.cubicTo(40, 0, 60, 100, 90, 40);
    path.cubicTo(110, 10, 130, 90, 190, 30);
    painter.drawPath(path);
    painter.end();
    // The picture is encoded as PNG into memory, and the codec turns those bytes into the form the
    // report's signature field holds.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return SignatureCodec::encode(png);
}

// english only switches the name, the assessment and the guidance; the gender text comes from
// UiText, so a lookup must already be installed.
ReportInformation sampleReport(bool english)
{
    ReportInformation r;
    r.dataId = QStringLiteral("86400003");
    r.fileName = QStringLiteral("20261210090000_01.rcd");
    r.startTime = QStringLiteral("2026-12-10 09:00:00");
    r.endTime = QStringLiteral("2026-12-11 11:03:04");
    // Agrees with the times above: 09:00:00 to 11:03:04 on the next day is 26 h 3 min 4 s, so
    // 93600 + 180 + 4 = 93784 seconds.
    r.duration = 93784;
    r.reportTime = QStringLiteral("2026-12-12 16:40:00");
    r.name = english ? QStringLiteral("Chen Mei") : QStringLiteral("陈梅");
    r.age = QStringLiteral("47");
    r.gender = UiText::text(2501);
    r.phone = QStringLiteral("13900000002");
    r.deviceNumber = QStringLiteral("ZM20260042");
    r.totalBeats = QStringLiteral("112233");
    r.averageHeartRate = QStringLiteral("71");
    r.maxHeartRate = QStringLiteral("141");
    r.maxHeartRateTime = QStringLiteral("2026-12-10 14:02:10");
    r.minHeartRate = QStringLiteral("48");
    r.minHeartRateTime = QStringLiteral("2026-12-11 03:30:45");
    r.longPauses = QStringLiteral("2");
    const QString counts[] = {QStringLiteral("301"), QStringLiteral("280"), QStringLiteral("6"),
                              QStringLiteral("2"),   QStringLiteral("1"),   QStringLiteral("4")};
    r.ventricularTotal = counts[0];
    r.ventricularSingle = counts[1];
    r.ventricularBigeminy = counts[2];
    r.ventricularTrigeminy = counts[3];
    r.ventricularTachycardia = counts[4];
    r.ventricularCouplets = counts[5];
    r.supraventricularTotal = QStringLiteral("120");
    r.supraventricularSingle = QStringLiteral("110");
    r.supraventricularBigeminy = QStringLiteral("3");
    r.supraventricularTrigeminy = QStringLiteral("1");
    r.supraventricularTachycardia = QStringLiteral("0");
    r.supraventricularCouplets = QStringLiteral("5");
    r.sdnn = QStringLiteral("131.20");
    r.sdann = QStringLiteral("118.04");
    r.sdnnIndex = QStringLiteral("52.33");
    r.rmssd = QStringLiteral("31.75");
    r.pnn50 = QStringLiteral("9.12");
    r.hf = QStringLiteral("210.50");
    r.lf = QStringLiteral("480.10");
    r.vlf = QStringLiteral("-");
    r.assessment = english ? QStringLiteral("Sinus rhythm throughout the recording. Occasional ventricular premature "
                                            "beats, mostly single; one short run of ventricular tachycardia at night. "
                                            "Heart-rate variability within the normal range.")
                           : QStringLiteral("全程窦性心律。偶发室性早搏，多为单发；夜间短阵室性心动过速一次。"
                                            "心率变异性在正常范围内。");
    r.guidance = english ? QStringLiteral("Avoid strong tea and coffee; repeat the recording in three months.")
                         : QStringLiteral("避免浓茶和咖啡；三个月后复查。");
    r.signature = sampleSignature();
    return r;
}

// A day-long recording with every figure at the longest it plausibly gets: six-digit beat counts,
// three-digit rates, five-digit ectopic counts, spectral powers in the ten thousands, full date-times,
// a thirteen-character telephone number and long names.
ReportInformation longestDayReport(const QString& language)
{
    // Any language but "en" keeps the Chinese assessment and guidance of the sample; the signature
    // and gender carry over unchanged.
    ReportInformation r = sampleReport(language == QLatin1String("en"));
    r.name = language == QLatin1String("en")      ? QStringLiteral("Maximilian Montgomery-Whitfield")
             : language == QLatin1String("zh-TW") ? QStringLiteral("阿依古麗·買買提明")
                                                  : QStringLiteral("阿依古丽·买买提明");
    // 24 hours, matching the start and end times set below, which are exactly one day apart.
    r.duration = 86400;
    using R = ReportInformation;
    // Pointers to QString members of the report, each paired with its widest text, so that one
    // loop can set them all.
    const std::pair<QString R::*, const char*> longest[] = {
        {&R::fileName, "20261230235959_12.rcd"},
        {&R::startTime, "2026-12-30 23:59:58"},
        {&R::endTime, "2026-12-31 23:59:58"},
        {&R::reportTime, "2027-01-08 18:48:58"},
        {&R::age, "108"},
        {&R::phone, "0888-88888888"},
        {&R::deviceNumber, "QTR-1018888888888"},
        {&R::totalBeats, "288888"},
        {&R::averageHeartRate, "188"},
        {&R::maxHeartRate, "288"},
        {&R::maxHeartRateTime, "2026-12-31 18:48:58"},
        {&R::minHeartRate, "108"},
        {&R::minHeartRateTime, "2026-12-31 08:48:58"},
        {&R::longPauses, "8888"},
        {&R::ventricularTachycardia, "8888"},
        {&R::supraventricularTachycardia, "8888"},
    };
    for (const auto& [field, text] : longest) {
        // fromLatin1 is enough because every text in the table is ASCII.
        r.*field = QString::fromLatin1(text);
    }
    // Both tachycardia counts are left out here because the table has already set them to four
    // digits.
    for (QString* count : {&r.ventricularTotal, &r.ventricularSingle, &r.ventricularBigeminy, &r.ventricularTrigeminy,
                           &r.ventricularCouplets, &r.supraventricularTotal, &r.supraventricularSingle,
                           &r.supraventricularBigeminy, &r.supraventricularTrigeminy, &r.supraventricularCouplets}) {
        *count = QStringLiteral("88888");
    }
    for (QString* figure : {&r.sdnn, &r.sdann, &r.sdnnIndex, &r.rmssd, &r.pnn50}) {
        *figure = QStringLiteral("888.88");
    }
    for (QString* power : {&r.hf, &r.lf, &r.vlf}) {
        *power = QStringLiteral("88888.88");
    }
    return r;
}

} // namespace

namespace Gallery {

// The strings are captured by value, so the lookup stays valid for as long as it is installed.
int renderReport(const QString& folder, const QString& language)
{
    const StringTable strings = UiResources::instance().strings();
    UiText::setLookup([strings](int id) { return strings.text(id); });
    const ReportPageOptions options = ReportPageOptions::complete(UiResources::instance().fontFace());
    // The dialog is built from the sample report with the complete page options and the
    // interface's font face.
    CAutoReportDlg dialog(ReportDocument(sampleReport(language == QLatin1String("en")), options));
    dialog.show();
    // Lets the dialog lay itself out and paint before grab; without this the picture could be
    // blank or half laid out.
    QApplication::processEvents();
    // Each successful save counts one; a failed save adds nothing and the remaining screens are
    // still drawn.
    int written = dialog.grab().save(QDir(folder).filePath(QStringLiteral("217-%1.png").arg(language))) ? 1 : 0;
    // The assessment, the guidance and the signature at the foot of the summary page.
    dialog.scrollHost().verticalScrollBar()->setValue(560);
    // The scroll to 560 takes effect on screen only after events are processed, before the second
    // grab.
    QApplication::processEvents();
    written += dialog.grab().save(QDir(folder).filePath(QStringLiteral("217-%1-foot.png").arg(language))) ? 1 : 0;
    // The summary page of the longest day, whole, as the preview paints it.
    const ReportDocument longest(longestDayReport(language), options);
    // Painted without any window, at the preview's page size; filling with white matters because a
    // fresh RGB32 image is not cleared.
    QImage summary(CPrintPrevWnd::PageWidth, CPrintPrevWnd::PageHeight, QImage::Format_RGB32);
    summary.fill(Qt::white);
    QPainter painter(&summary);
    // Page 0 in screen-pixel units is the summary page as the preview shows it.
    longest.paintPage(0, painter, ReportCanvas::Units::ScreenPixels);
    // The painter has to finish before the image is saved.
    painter.end();
    written += summary.save(QDir(folder).filePath(QStringLiteral("217-%1-24h.png").arg(language))) ? 1 : 0;
    // Where an exported PDF went, named as the export offers it.
    const QString exported = QStringLiteral("/home/clinic/Documents/")
                             + ReportFileName::suggested(longest.report().name, longest.report().startTime, QString());
    // The path joins a fixed folder with the name the export would suggest for the longest day's
    // person and start time.
    CWarnDlg exportedBox(UiText::filled(5090, exported), UiText::text(3000), UiText::text(2001), 0);
    exportedBox.show();
    QApplication::processEvents();
    written +=
        exportedBox.grab().save(QDir(folder).filePath(QStringLiteral("217-%1-exported.png").arg(language))) ? 1 : 0;
    // What the window shows while a slow service sends the report.
    const std::unique_ptr<QProgressDialog> progress = ReportLoading::progressWindow(nullptr);
    // The progress window belongs to the unique_ptr and is destroyed when the function returns.
    progress->show();
    QApplication::processEvents();
    written += progress->grab().save(QDir(folder).filePath(QStringLiteral("217-%1-reading.png").arg(language))) ? 1 : 0;
    // Hidden once it has been grabbed, so it no longer shows while the next box is drawn.
    progress->hide();
    // What it says when the service cannot be reached: the longest of the reasons.
    CWarnDlg unreadable(UiText::filled(4094, TransportFailureText(TransportFailure::Unreachable,
                                                                  QStringLiteral("192.168.100.200"), 65535)),
                        UiText::text(3000), UiText::text(2001), 0);
    // The unreachable reason with a long address and port 65535, the largest port number, gives
    // the longest text of the reasons.
    unreadable.show();
    QApplication::processEvents();
    written +=
        unreadable.grab().save(QDir(folder).filePath(QStringLiteral("217-%1-unreadable.png").arg(language))) ? 1 : 0;
    // Removes this language's lookup, so later work does not read the texts through it.
    UiText::setLookup({});
    return written;
}

} // namespace Gallery
