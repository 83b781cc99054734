#pragma once

#include "core/data/datafileinformation.h"
#include "core/data/downloadquery.h"

#include <QList>
#include <QString>

// One page of recordings with its paging state: the local recordings of a user (the upload page's
// list), or the recordings the user has on the service (the download page's list).
class DataFileInfoList
{
public:
    static constexpr int PageSize = 14;

    // Remote rows get local paths below the configured data root.
    DataFileInfoList();
    explicit DataFileInfoList(const QString& dataRoot);

    // Which rows the upload page's two check boxes ("其它", "未上传") let through.
    enum class StatusFilter
    {
        All,
        Uploaded,
        NotUploaded,
        Other
    };

    // The SQL conditions the upload page appends to the local queries: start and stop bounds as the
    // parameters ?1 and ?2 when set, type 3000, not in state 4, the status filter, and the user number
    // as parameter ?3.
    static QString UploadFilterText(bool fromSet, bool toSet, StatusFilter status);

    // Counts the matching rows; sets and returns the number of pages of 14 (0 on a database error).
    int GetUpLoadQueryPage();
    // Replaces the records by the rows of the 1-based page (capped at the page count); false on a
    // database error.
    bool GetUpLoadQueryData(int page);

    QList<DataFileInformation> m_records;
    qint64 m_fromTime = 0; // lower bound of the start time, seconds since 1970; 0 = none
    qint64 m_toTime = 0;   // upper bound of the stop time; 0 = none
    int m_pageCount = 0;
    int m_totalCount = 0; // remote lists: total rows reported by the service
    QString m_filterText;
    QString m_userNumber; // bound as ?3 of the filter text

    // Remote list: replaces the records by one page of the service's list (pages from 1), each a record
    // in status 3 (not downloaded) with its local path in the store (empty when the service named no
    // plain file). 1, or 0 with no records. Runs on the page's worker thread.
    int GetDownLoadQueryData(int page);
    // The remote list's time bounds (seconds since 1970, 0 = none).
    void setTimes(qint64 from, qint64 to);
    // Page count of the remote list from its total count.
    void updatePageCount();

private:
    void bindFilter(class DbStatement& statement) const;

    DownloadQuery m_remote;
};
