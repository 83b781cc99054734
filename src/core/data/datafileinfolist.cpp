/*
 * Fills one page of recordings, either from the local catalogue or from the service. Local lists
 * use the conditions in m_filterText (text of the kind UploadFilterText builds) together with the
 * time and user fields. GetUpLoadQueryPage sets m_pageCount, which GetUpLoadQueryData uses to cap
 * the page, and both bind the same parameters through bindFilter. Remote lists go through the
 * DownloadQuery member, and its rows are copied into the same record type.
 */
#include "core/data/datafileinfolist.h"

#include "core/common/appsettings.h"
#include "core/common/log.h"
#include "core/data/cataloguerow.h"
#include "core/db/dbcontrol.h"

#include <algorithm>

DataFileInfoList::DataFileInfoList()
    : DataFileInfoList(AppSettings::instance().dataRoot())
{
}

DataFileInfoList::DataFileInfoList(const QString& dataRoot)
    : m_remote(dataRoot)
{
}

QString DataFileInfoList::UploadFilterText(bool fromSet, bool toSet, StatusFilter status)
{
    QString text;
    if (fromSet) {
        // Numbered parameters keep fixed positions whichever bounds are present, so bindFilter can
        // bind ?2 or ?3 without counting the others.
        text += QStringLiteral(" AND t_starttime >= datetime(?1, 'unixepoch', 'localtime')");
    }
    if (toSet) {
        text += QStringLiteral(" AND t_stoptime  <= datetime(?2,  'unixepoch', 'localtime')");
    }
    text += QStringLiteral(" AND i_type = 3000");
    text += QStringLiteral(" AND i_istatus != 4");
    switch (status) {
    case StatusFilter::Uploaded:
        text += QStringLiteral(" AND i_istatus = 2");
        break;
    case StatusFilter::NotUploaded:
        text += QStringLiteral(" AND i_istatus = 0");
        break;
    case StatusFilter::Other:
        text += QStringLiteral(" AND i_istatus != 0 AND i_istatus != 2");
        break;
    case StatusFilter::All:
        break;
    }
    // The user number is a bound value, never statement text.
    text += QStringLiteral(" AND i_userid= ?3");
    return text;
}

void DataFileInfoList::bindFilter(DbStatement& statement) const
{
    // A bound is bound only when it is nonzero, which mirrors the fromSet and toSet choices of
    // UploadFilterText.
    if (m_fromTime != 0) {
        statement.bind(1, static_cast<int>(m_fromTime));
    }
    if (m_toTime != 0) {
        statement.bind(2, static_cast<int>(m_toTime));
    }
    // Filter texts without the user condition have no ?3, so the user number is bound only when ?3
    // is present.
    if (m_filterText.contains(QLatin1String("?3"))) {
        statement.bind(3, m_userNumber);
    }
}

int DataFileInfoList::GetUpLoadQueryPage()
{
    const QString sql = QStringLiteral("SELECT count(*) FROM LOCALDATAFILEINFO WHERE 1=1") + m_filterText;
    MLOG_INFO(sql);
    int count = 0;
    try {
        DbStatement statement = DbControl::connection().compileStatement(sql);
        bindFilter(statement);
        DbQuery query = statement.execQuery();
        count = query.eof() ? 0 : query.getIntField(0);
    } catch (const DbException& e) {
        MLOG_DEBUG(QStringLiteral("查询上传数据记录数量错误:%1").arg(e.code()));
        count = 0;
    }
    // Rounds up to whole pages of 14: 29 rows give 2 full pages plus 1, so 3.
    m_pageCount = count / PageSize + (count % PageSize != 0 ? 1 : 0);
    return m_pageCount;
}

bool DataFileInfoList::GetUpLoadQueryData(int page)
{
    m_records.clear();
    // Uses the page count from the last GetUpLoadQueryPage, so that call runs first for the
    // current filter.
    const int p = std::max(0, std::min(m_pageCount, page));
    // Pages are 1-based: page 2 selects LIMIT 14 OFFSET 14, with the newest start time first.
    const QString sql = QStringLiteral("SELECT ") + CatalogueRow::columns()
                        + QStringLiteral(" FROM LOCALDATAFILEINFO WHERE 1=1") + m_filterText
                        + QStringLiteral(" ORDER by t_starttime desc ")
                        + QStringLiteral(" LIMIT %1 OFFSET %2").arg(PageSize).arg(p * PageSize - PageSize);
    MLOG_INFO(sql);
    try {
        DbStatement statement = DbControl::connection().compileStatement(sql);
        bindFilter(statement);
        for (DbQuery query = statement.execQuery(); !query.eof(); query.nextRow()) {
            m_records.append(CatalogueRow::read(query));
        }
    } catch (const DbException&) {
        // A failure part-way drops the rows already read, so a partial list is not kept.
        m_records.clear();
        return false;
    }
    return true;
}

void DataFileInfoList::setTimes(qint64 from, qint64 to)
{
    m_fromTime = from;
    m_toTime = to;
    m_remote.setTimes(from, to);
}

void DataFileInfoList::updatePageCount()
{
    m_remote.updatePageCount();
    m_pageCount = m_remote.pageCount();
}

int DataFileInfoList::GetDownLoadQueryData(int page)
{
    m_records.clear();
    // On any result other than 1, the records stay cleared and the total count keeps its earlier
    // value.
    if (m_remote.GetDownLoadQueryData(page) != 1) {
        return 0;
    }
    m_totalCount = m_remote.totalCount();
    for (const RemoteDataRow& row : m_remote.rows()) {
        DataFileInformation record;
        record.m_dataId = row.dataId;
        record.m_fileName = row.fileName;
        record.m_deviceNumber = row.deviceNumber;
        record.m_size = row.size;
        record.m_startTime = row.startTime;
        record.m_duration = row.duration;
        record.m_uploadTime = row.uploadTime;
        record.m_personName = row.personName;
        // Every remote row is marked 3, whatever its state on the service.
        record.m_status = 3;
        record.m_localPath = row.localPath;
        m_records.append(record);
    }
    return 1;
}
