/*
 * Lists one page of the local recordings catalogue for a user, as tab rows or as a JSON array,
 * with the page position on the error stream. runCatalogue takes every known option out of the
 * arguments and then requires exactly the word list to remain. It fills a DataFileInfoList with
 * the user, the time bounds and a filter text, runs the page query and then the data query. Each
 * record becomes six display cells, and JSON output also carries the raw numbers and the local
 * path.
 */
#include "clistartup.h"
#include "commands.h"
#include "usages.h"

#include "core/common/durationtext.h"
#include "core/data/datafileinfolist.h"
#include "core/db/dbcontrol.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

namespace {

// Maps a stored status code to its display word by index, 0 to 5; any other code gives an empty
// string.
QString statusText(int status)
{
    static const QStringList texts = {QStringLiteral("未上传"), QStringLiteral("上传中"), QStringLiteral("已上传"),
                                      QStringLiteral("未下载"), QStringLiteral("下载中"), QStringLiteral("已下载")};
    return status >= 0 && status < texts.size() ? texts.at(status) : QString();
}

// Seconds since 1970 of a local time text; 0 (no bound) for empty text, -1 when unreadable.
qint64 bound(const std::optional<QString>& text)
{
    // A missing option means no bound, which is 0; the caller treats a negative result as a usage
    // error.
    if (!text) {
        return 0;
    }
    const QDateTime when = QDateTime::fromString(*text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return when.isValid() ? when.toSecsSinceEpoch() : -1;
}

} // namespace

int runCatalogue(CliContext& context, QStringList args)
{
    const bool json = takeFlag(args, QStringLiteral("--json"));
    const QString user = takeOption(args, QStringLiteral("--user")).value_or(QString());
    bool pageOk = true;
    // The page defaults to 1; text that is not a number clears pageOk. Zero or a negative page is
    // accepted here and only clamped in the closing page line.
    const int page = takeOption(args, QStringLiteral("--page")).value_or(QStringLiteral("1")).toInt(&pageOk);
    const qint64 from = bound(takeOption(args, QStringLiteral("--from")));
    const qint64 to = bound(takeOption(args, QStringLiteral("--to")));
    const QString status = takeOption(args, QStringLiteral("--status")).value_or(QStringLiteral("all"));
    const QMap<QString, DataFileInfoList::StatusFilter> filters = {
        {QStringLiteral("all"), DataFileInfoList::StatusFilter::All},
        {QStringLiteral("uploaded"), DataFileInfoList::StatusFilter::Uploaded},
        {QStringLiteral("not-uploaded"), DataFileInfoList::StatusFilter::NotUploaded},
        {QStringLiteral("other"), DataFileInfoList::StatusFilter::Other}};
    // takeFlag and takeOption remove what they recognise, so any unknown or extra argument makes
    // the list differ from the single word list.
    if (args != QStringList{QStringLiteral("list")} || user.isEmpty() || !pageOk || from < 0 || to < 0
        || !filters.contains(status)) {
        return usageError(context, CliUsage::Catalogue);
    }
    DataFileInfoList list;
    list.m_userNumber = user;
    list.m_fromTime = from;
    list.m_toTime = to;
    // The filter text gets whether each bound was given (non-zero) together with the chosen status
    // filter.
    list.m_filterText = DataFileInfoList::UploadFilterText(from != 0, to != 0, filters.value(status));
    // m_pageCount, printed at the end, is read only after both the page query and the data query
    // have run.
    list.GetUpLoadQueryPage();
    if (!list.GetUpLoadQueryData(page)) {
        // Tells an unopened database, reported with its open error, apart from an open one whose
        // query failed.
        const QString reason = DbControl::connection().isOpen() ? QStringLiteral("the local catalogue cannot be read")
                                                                : DbControl::openError();
        return fileFailed(context, cliDatabasePath(), reason);
    }
    QJsonArray rows;
    for (const DataFileInformation& record : list.m_records) {
        const QStringList cells = {
            record.m_fileName,           record.SizeText(),
            record.m_startTime,          DurationText::withDays(record.m_duration, QStringLiteral("天")),
            statusText(record.m_status), record.m_personName};
        if (json) {
            rows.append(QJsonObject{{QStringLiteral("fileName"), cells.at(0)},
                                    {QStringLiteral("size"), cells.at(1)},
                                    {QStringLiteral("startTime"), cells.at(2)},
                                    {QStringLiteral("duration"), cells.at(3)},
                                    {QStringLiteral("status"), cells.at(4)},
                                    {QStringLiteral("personName"), cells.at(5)},
                                    {QStringLiteral("bytes"), record.m_size},
                                    {QStringLiteral("seconds"), record.m_duration},
                                    {QStringLiteral("statusCode"), record.m_status},
                                    {QStringLiteral("path"), record.m_localPath}});
        } else {
            printRow(context, cells);
        }
    }
    if (json) {
        printJson(context, rows);
    }
    // Example: page 5 of 3 pages prints page 3 of 3, and page 0 prints page 1 of 3; with no pages
    // it prints page 1 of 0.
    context.err << "page " << std::max(1, std::min(page, list.m_pageCount)) << " of " << list.m_pageCount << Qt::endl;
    return CliExit::Ok;
}
