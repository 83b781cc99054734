/*
 * Fetches one page of the logged-in user's recordings from the service and gives each row a
 * download path below the store root. GetDownLoadQueryData bounds the page by the last known page
 * count and lets RemotePage read the shared and list-specific keys. Only on a usable reply does it
 * set the paths, check the sizes and replace the rows and the total; updatePageCount then derives
 * the page count from that total. Each name from the service is checked before it becomes a path
 * part.
 */
#include "core/data/downloadquery.h"

#include "core/common/log.h"
#include "core/data/currentuser.h"
#include "core/data/remotepage.h"
#include "core/data/remotepaging.h"
#include "core/service/replyproblem.h"

#include <QDir>

namespace {

// A name from the service becomes one folder or file name inside the store, never a path of its own.
bool isPlainName(const QString& name)
{
    // "." and ".." would name the folder itself or its parent rather than a file inside it, so
    // they are refused like an empty name.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        return false;
    }
    for (const QChar c : name) {
        // Either kind of slash, any control character or ':' (a drive or stream separator on
        // Windows) could turn the name into a path or an unusable file name.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c == QLatin1Char(':')) {
            return false;
        }
    }
    return true;
}

} // namespace

DownloadQuery::DownloadQuery(const QString& dataRoot)
    : m_dataRoot(dataRoot)
{
}

void DownloadQuery::setTimes(qint64 from, qint64 to)
{
    m_fromTime = from;
    m_toTime = to;
}

void DownloadQuery::updatePageCount()
{
    m_pageCount = RemotePaging::pageCount(m_totalCount);
}

QString DownloadQuery::localPath(const QString& userNumber, const QString& device, const QString& fileName) const
{
    if (!isPlainName(userNumber) || !isPlainName(device) || !isPlainName(fileName)) {
        MLOG_DEBUG(QStringLiteral("下载文件名不合法,%1,%2").arg(device, fileName));
        ReplyProblem::record(QStringLiteral("the reply to /api/datalistquery: the recording \"%1\" of recorder \"%2\" "
                                            "is not one plain file name (path parts, control characters or empty); "
                                            "it cannot be stored")
                                 .arg(fileName, device));
        return {};
    }
    // The root already ends in '/', so user "12", device "A1" and file "x.dat" give root +
    // "12/A1/x.dat".
    const QString folder = m_dataRoot + userNumber + QLatin1Char('/') + device + QLatin1Char('/');
    if (!QDir().mkpath(folder)) {
        return fileName;
    }
    return folder + fileName;
}

int DownloadQuery::GetDownLoadQueryData(int page)
{
    MLOG_INFO(QStringLiteral("用户查询下载文件清单列表通讯"));
    // A page of 0 or below becomes 0, which goes on the wire as -1; a page past the known count is
    // pulled back to the last page.
    const int p = RemotePaging::requestPage(page, m_pageCount);
    m_rows.clear();
    std::vector<RemoteDataRow> rows;
    int total = 0;
    const auto readOwnKeys = [](const ReplyObject& element, RemoteDataRow& row) {
        row.size = element.number("das");
        row.deviceNumber = element.string("ec");
        row.personName = element.string("en");
    };
    if (!RemotePage::fetchRows(QStringLiteral("/api/datalistquery"), {}, m_fromTime, m_toTime, p, readOwnKeys, rows,
                               total)) {
        return 0;
    }
    // Folders are made only for a reply that was usable as a whole.
    const QString userNumber = CurrentUser::userNumber();
    for (RemoteDataRow& row : rows) {
        row.localPath = localPath(userNumber, row.deviceNumber, row.fileName);
        if (row.size < 0) {
            ReplyProblem::record(
                QStringLiteral("the reply to /api/datalistquery: the recording \"%1\" has the negative "
                               "size %2")
                    .arg(row.fileName)
                    .arg(row.size));
        }
    }
    m_totalCount = total;
    m_rows = std::move(rows);
    return 1;
}
