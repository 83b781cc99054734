#pragma once

#include "core/data/reportinformation.h"

#include <QString>

#include <vector>

// One page of expert reports with its paging state and filters. The report page sets the filters and
// times, then calls GetExpertReportQueryData on its worker thread; it does not read the list meanwhile.
class ReportInfoList
{
public:
    // Replaces the records by one page (pages from 1). 1 on success, 0 on failure (the list is then
    // empty).
    int GetExpertReportQueryData(int page);

    const std::vector<ReportInformation>& records() const { return m_records; }
    std::vector<ReportInformation>& records() { return m_records; }
    int pageCount() const { return m_pageCount; }
    int totalCount() const { return m_totalCount; }
    // Page count from the total of the last reply; the page calls it after a successful query.
    void updatePageCount();

    // Seconds since 1970-01-01 UTC; 0 = no bound.
    void setTimes(qint64 from, qint64 to);
    // Two characters: "1" first for viewed reports, "1" second for unviewed ones.
    void setStateFilter(const QString& states) { m_stateFilter = states; }
    void setNameFilter(const QString& name) { m_nameFilter = name; }
    void setPhoneFilter(const QString& phone) { m_phoneFilter = phone; }

private:
    std::vector<ReportInformation> m_records;
    qint64 m_fromTime = 0;
    qint64 m_toTime = 0;
    QString m_stateFilter;
    int m_pageCount = 0;
    int m_totalCount = 0;
    QString m_phoneFilter;
    QString m_nameFilter;
};
