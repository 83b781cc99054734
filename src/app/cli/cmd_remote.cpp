/*
 * Implements the remote, reports and report commands, which read the service's lists after an
 * automatic login. remote list and reports list parse paging and time options into PageOptions and
 * fetch one page through DownloadQuery or ReportInfoList. Each row is printed either as a plain
 * row or, with --json, as an object keyed by short field codes. The page position goes to stderr,
 * apart from the data on stdout. report show fetches one report by its data id and prints every
 * field from reportFields; report pdf and png are passed on to runReportDocument.
 */
#include "clisession.h"
#include "commands.h"
#include "usages.h"

#include "core/common/appsettings.h"
#include "core/data/downloadquery.h"
#include "core/data/reportinfolist.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// The paging and time window of a list command; from and to are always replaced by what
// cliTimeOption returns.
struct PageOptions
{
    int page = 1;
    qint64 from = 0;
    qint64 to = 0;
};

// --page P, --from and --to ("yyyy-MM-dd HH:mm:ss"); std::nullopt on a malformed value.
std::optional<PageOptions> takePageOptions(QStringList& args)
{
    PageOptions options;
    const std::optional<QString> page = takeOption(args, QStringLiteral("--page"));
    // ok starts true, so an absent --page leaves page at 1 and passes the check below.
    bool ok = true;
    if (page) {
        options.page = page->toInt(&ok);
    }
    const std::optional<qint64> from = cliTimeOption(args, QStringLiteral("--from"));
    const std::optional<qint64> to = cliTimeOption(args, QStringLiteral("--to"));
    // A non-numeric --page such as "two" (toInt clears ok) or an unparsable time voids the whole
    // set. The page number is not range-checked here, so 0 or -3 pass.
    if (!ok || !from || !to) {
        return std::nullopt;
    }
    options.from = *from;
    options.to = *to;
    return options;
}

// Without json, each row goes to printRow unchanged and keys are unused. With json, each row
// becomes an object pairing keys[i] with row[i]. row.value(i) gives an empty string for a row
// shorter than keys, and cells beyond keys.size() are dropped.
void printTable(CliContext& context, const QStringList& keys, const QList<QStringList>& rows, bool json)
{
    if (!json) {
        for (const QStringList& row : rows) {
            printRow(context, row);
        }
        return;
    }
    QJsonArray array;
    for (const QStringList& row : rows) {
        QJsonObject object;
        for (qsizetype i = 0; i < keys.size(); ++i) {
            object.insert(keys.at(i), row.value(i));
        }
        array.append(object);
    }
    printJson(context, array);
}

// Every field of a report as (short key, text) pairs in a fixed order. report show uses the keys
// both as JSON names and as the first column of its plain rows. Only duration needs
// QString::number here.
QList<std::pair<QString, QString>> reportFields(const ReportInformation& r)
{
    return {{QStringLiteral("ds"), r.dataId},
            {QStringLiteral("dn"), r.fileName},
            {QStringLiteral("dst"), r.startTime},
            {QStringLiteral("det"), r.endTime},
            {QStringLiteral("dct"), QString::number(r.duration)},
            {QStringLiteral("rt"), r.reportTime},
            {QStringLiteral("un"), r.name},
            {QStringLiteral("ag"), r.age},
            {QStringLiteral("ug"), r.gender},
            {QStringLiteral("ph"), r.phone},
            {QStringLiteral("ec"), r.deviceNumber},
            {QStringLiteral("eulc"), r.eulc},
            {QStringLiteral("hbc"), r.totalBeats},
            {QStringLiteral("hra"), r.averageHeartRate},
            {QStringLiteral("hrm"), r.maxHeartRate},
            {QStringLiteral("hrmt"), r.maxHeartRateTime},
            {QStringLiteral("hrmi"), r.minHeartRate},
            {QStringLiteral("hrmit"), r.minHeartRateTime},
            {QStringLiteral("lpc"), r.longPauses},
            {QStringLiteral("lpt"), r.longPauseTime},
            {QStringLiteral("hrv"), r.ventricularTotal},
            {QStringLiteral("vpb"), r.ventricularSingle},
            {QStringLiteral("vb"), r.ventricularBigeminy},
            {QStringLiteral("vt"), r.ventricularTrigeminy},
            {QStringLiteral("vtc"), r.ventricularTachycardia},
            {QStringLiteral("vc"), r.ventricularCouplets},
            {QStringLiteral("hrsv"), r.supraventricularTotal},
            {QStringLiteral("svpb"), r.supraventricularSingle},
            {QStringLiteral("svb"), r.supraventricularBigeminy},
            {QStringLiteral("svt"), r.supraventricularTrigeminy},
            {QStringLiteral("svtc"), r.supraventricularTachycardia},
            {QStringLiteral("svc"), r.supraventricularCouplets},
            {QStringLiteral("sd"), r.sdnn},
            {QStringLiteral("sad"), r.sdann},
            {QStringLiteral("sdi"), r.sdnnIndex},
            {QStringLiteral("rms"), r.rmssd},
            {QStringLiteral("p50"), r.pnn50},
            {QStringLiteral("hf"), r.hf},
            {QStringLiteral("lf"), r.lf},
            {QStringLiteral("vlf"), r.vlf},
            {QStringLiteral("ea"), r.assessment},
            {QStringLiteral("hg"), r.guidance},
            {QStringLiteral("si"), r.signature},
            {QStringLiteral("hl"), r.hotline}};
}

} // namespace

int runRemote(CliContext& context, QStringList args)
{
    const bool json = takeFlag(args, QStringLiteral("--json"));
    // Any first word but list yields nullopt, which the check below turns into a usage error; once
    // the options are taken, args must hold exactly "list".
    const std::optional<PageOptions> options =
        args.value(0) == QLatin1String("list") ? takePageOptions(args) : std::nullopt;
    if (!options || args.size() != 1) {
        return usageError(context, CliUsage::Remote);
    }
    const PageOptions paging = *options;
    // Listing needs the service, so a failed automatic login ends the command with Failed before
    // any query.
    if (!cliAutoLogin(context)) {
        return CliExit::Failed;
    }
    DownloadQuery query(AppSettings::instance().dataRoot());
    query.setTimes(paging.from, paging.to);
    // Success is only a return of 1; any other value, 0 included, is a failure.
    if (query.GetDownLoadQueryData(paging.page) != 1) {
        return operationFailed(context, QStringLiteral("remote list failed"));
    }
    // Called after the page is fetched and before pageCount and totalCount are read for the footer
    // line.
    query.updatePageCount();
    QList<QStringList> rows;
    // The eight cells must stay in the order of the keys given to printTable: ds data id, dn file
    // name, dst start, dct duration, dlt upload time, en person, ec device, das size.
    for (const RemoteDataRow& row : query.rows()) {
        rows.append({row.dataId, row.fileName, row.startTime, QString::number(row.duration), row.uploadTime,
                     row.personName, row.deviceNumber, QString::number(row.size)});
    }
    printTable(context,
               {QStringLiteral("ds"), QStringLiteral("dn"), QStringLiteral("dst"), QStringLiteral("dct"),
                QStringLiteral("dlt"), QStringLiteral("en"), QStringLiteral("ec"), QStringLiteral("das")},
               rows, json);
    // The page shown is clamped to at least 1, so a --page of 0 is reported as page 1.
    context.err << "page " << qMax(1, paging.page) << " of " << query.pageCount() << ", " << query.totalCount()
                << " recordings" << Qt::endl;
    return CliExit::Ok;
}

int runReports(CliContext& context, QStringList args)
{
    const bool json = takeFlag(args, QStringLiteral("--json"));
    // --state defaults to 11 and must be one of the three codes in states below; the name and
    // phone filters default to empty strings.
    const QString state = takeOption(args, QStringLiteral("--state")).value_or(QStringLiteral("11"));
    const QString name = takeOption(args, QStringLiteral("--name")).value_or(QString());
    const QString phone = takeOption(args, QStringLiteral("--phone")).value_or(QString());
    const std::optional<PageOptions> options =
        args.value(0) == QLatin1String("list") ? takePageOptions(args) : std::nullopt;
    const QStringList states{QStringLiteral("11"), QStringLiteral("10"), QStringLiteral("01")};
    if (!options || args.size() != 1 || !states.contains(state)) {
        return usageError(context, CliUsage::Reports);
    }
    const PageOptions paging = *options;
    if (!cliAutoLogin(context)) {
        return CliExit::Failed;
    }
    ReportInfoList list;
    // Every filter and the time window are set before the page is queried.
    list.setStateFilter(state);
    list.setNameFilter(name);
    list.setPhoneFilter(phone);
    list.setTimes(paging.from, paging.to);
    if (list.GetExpertReportQueryData(paging.page) != 1) {
        return operationFailed(context, QStringLiteral("reports list failed"));
    }
    list.updatePageCount();
    QList<QStringList> rows;
    for (const ReportInformation& report : list.records()) {
        // The rs column holds stateText of reportState, not the raw code; the eight cells follow
        // the key order given to printTable.
        rows.append({report.dataId, ReportInformation::stateText(report.reportState), report.fileName, report.startTime,
                     QString::number(report.duration), report.uploadTime, report.reportTime, report.name});
    }
    printTable(context,
               {QStringLiteral("ds"), QStringLiteral("rs"), QStringLiteral("dn"), QStringLiteral("dst"),
                QStringLiteral("dct"), QStringLiteral("dlt"), QStringLiteral("rt"), QStringLiteral("un")},
               rows, json);
    context.err << "page " << qMax(1, paging.page) << " of " << list.pageCount() << ", " << list.totalCount()
                << " reports" << Qt::endl;
    return CliExit::Ok;
}

int runReport(CliContext& context, QStringList args)
{
    // pdf and png are recognised before --json is taken, so runReportDocument receives the
    // untouched list, format word included.
    if (!args.isEmpty() && (args.at(0) == QLatin1String("pdf") || args.at(0) == QLatin1String("png"))) {
        return runReportDocument(context, args);
    }
    const bool json = takeFlag(args, QStringLiteral("--json"));
    // show takes exactly one argument after it, the report's data id (DS).
    if (args.size() != 2 || args.at(0) != QLatin1String("show")) {
        return usageError(context, CliUsage::Report);
    }
    if (!cliAutoLogin(context)) {
        return CliExit::Failed;
    }
    ReportInformation report;
    report.dataId = args.at(1);
    QString message;
    // reportQuery works from dataId alone; on any result but 1, the message it set is printed as
    // the failure.
    if (report.reportQuery(message) != 1) {
        return operationFailed(context, message);
    }
    const QList<std::pair<QString, QString>> fields = reportFields(report);
    if (json) {
        QJsonObject object;
        for (const auto& [key, value] : fields) {
            object.insert(key, value);
        }
        printJson(context, object);
        return CliExit::Ok;
    }
    // Plain output prints one key and value row per field, in reportFields order.
    for (const auto& [key, value] : fields) {
        printRow(context, {key, value});
    }
    return CliExit::Ok;
}
