/*
 * Fetches one page of expert reports using the page's name, phone, state and time filters, and
 * keeps the reply's total for paging, the same way the download list does.
 */
#include "core/data/reportinfolist.h"

#include "core/common/log.h"
#include "core/data/remotepage.h"
#include "core/data/remotepaging.h"

void ReportInfoList::setTimes(qint64 from, qint64 to)
{
    m_fromTime = from;
    m_toTime = to;
}

void ReportInfoList::updatePageCount()
{
    m_pageCount = RemotePaging::pageCount(m_totalCount);
}

int ReportInfoList::GetExpertReportQueryData(int page)
{
    MLOG_INFO(QStringLiteral("用户查询专家分析报告清单列表通讯"));
    // Bounded by the page count of the previous reply, which updatePageCount sets.
    const int p = RemotePaging::requestPage(page, m_pageCount);
    m_records.clear();
    const auto addFilters = [this](ServiceRequest& request) {
        // Name and phone are sent only when non-empty; the state filter is always sent, even when
        // empty.
        request.optional("un", m_nameFilter).optional("ph", m_phoneFilter).always("rs", m_stateFilter);
    };
    const auto readOwnKeys = [](const ReplyObject& element, ReportInformation& report) {
        report.reportState = element.number("rs");
        report.reportTime = element.string("rt");
        report.name = element.string("un");
    };
    std::vector<ReportInformation> rows;
    int total = 0;
    if (!RemotePage::fetchRows(QStringLiteral("/api/reportlistquery"), addFilters, m_fromTime, m_toTime, p, readOwnKeys,
                               rows, total)) {
        return 0;
    }
    m_totalCount = total;
    m_records = std::move(rows);
    return 1;
}
