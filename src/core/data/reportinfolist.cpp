#include "core/data/reportinfolist.h"

#include "core/common/log.h"
#include "core/data/remotepaging.h"
#include "core/data/remotequerytime.h"
#include "core/service/servicereply.h"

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
    const int p = RemotePaging::requestPage(page, m_pageCount);
    m_records.clear();
    std::optional<ServiceRequest> request = ServiceRequest::withToken(QStringLiteral("/api/reportlistquery"));
    if (request) {
        request->optional("un", m_nameFilter)
            .optional("ph", m_phoneFilter)
            .always("rs", m_stateFilter);
        AppendRemotePageKeys(*request, m_fromTime, m_toTime, p);
    }
    const ServiceReply reply = ServiceReply::fetch(request);
    QString message;
    if (!reply.succeeded(QStringLiteral("用户信息查询通讯失败"),
                         QStringLiteral("用户信息查询失败[%1]"), 0, 0, message)) {
        return 0;
    }
    const ReplyObject root = reply.root();
    const int total = root.decimalText("cu", true);
    std::vector<ReportInformation> rows;
    const qsizetype count = root.arraySize("vl");
    for (qsizetype i = 0; i < count; ++i) {
        const ReplyObject element = root.element("vl", i);
        ReportInformation report;
        report.dataId = element.string("ds");
        report.reportState = element.number("rs");
        report.fileName = element.string("dn");
        report.startTime = element.string("dst");
        report.duration = element.decimalText("dct", true);
        report.uploadTime = element.string("dlt");
        report.reportTime = element.string("rt");
        report.name = element.string("un");
        rows.push_back(report);
    }
    if (!reply.keysUsable(message)) {
        return 0;
    }
    m_totalCount = total;
    m_records = std::move(rows);
    return 1;
}
