#pragma once

#include "core/data/datafileinformation.h"

#include <QList>
#include <QString>

// One page of the local recordings of a user (the upload page's list) with its paging state.
class DataFileInfoList
{
public:
    static constexpr int PageSize = 14;

    // Which rows the upload page's two check boxes ("其它", "未上传") let through.
    enum class StatusFilter { All, Uploaded, NotUploaded, Other };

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
    int m_totalCount = 0;  // remote lists: total rows reported by the service
    QString m_filterText;
    QString m_userNumber;  // bound as ?3 of the filter text

    // The remote list operations (download page) are added by the service list code.

private:
    void bindFilter(class DbStatement& statement) const;
};
