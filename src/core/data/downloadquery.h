#pragma once

#include "core/data/remotedatarow.h"

#include <QString>

#include <vector>

// One page of the recordings the logged-in user has on the service, with its paging state: the query
// behind the download list. The page sets the times before calling GetDownLoadQueryData on its worker
// thread and does not read the rows meanwhile.
class DownloadQuery
{
public:
    // dataRoot: the local store root (ends in '/'), below which the rows' local paths are made.
    explicit DownloadQuery(const QString& dataRoot);

    // Replaces the rows by one page (pages from 1). 1 on success, 0 on failure (the rows are then empty).
    int GetDownLoadQueryData(int page);

    const std::vector<RemoteDataRow>& rows() const { return m_rows; }
    int pageCount() const { return m_pageCount; }
    int totalCount() const { return m_totalCount; }
    void updatePageCount();
    // Seconds since 1970-01-01 UTC; 0 = no bound.
    void setTimes(qint64 from, qint64 to);

private:
    QString localPath(const QString& userNumber, const QString& device, const QString& fileName) const;

    QString m_dataRoot;
    std::vector<RemoteDataRow> m_rows;
    qint64 m_fromTime = 0;
    qint64 m_toTime = 0;
    int m_pageCount = 0;
    int m_totalCount = 0;
};
