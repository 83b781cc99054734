#include "ui/pages/uploadlistquery.h"

#include "ui/ctrl/qualitycell.h"

UploadListQuery::UploadListQuery(QObject* context)
    : m_context(context)
{
}

UploadListQuery::~UploadListQuery()
{
    if (m_thread.joinable())
        m_thread.join();
}

void UploadListQuery::start(DataFileInfoList list, int page, Done done)
{
    // The previous query has delivered its result (the page starts one only after that): its thread
    // is ending.
    if (m_thread.joinable())
        m_thread.join();
    QObject* context = m_context.data();
    m_thread = std::jthread([context, list = std::move(list), page, done = std::move(done)]() mutable {
        UploadListPage result;
        result.page = page;
        // The data query caps the page at the known page count, so the first page counts first.
        if (page == 1)
            result.pageCount = list.GetUpLoadQueryPage();
        result.ok = list.GetUpLoadQueryData(page);
        result.records = list.m_records;
        for (const DataFileInformation& record : std::as_const(result.records))
            result.qualities.append(QualityCell::stored(record, list.m_userNumber));
        // Queued to the context's thread; dropped by Qt if the context has been destroyed meanwhile.
        QMetaObject::invokeMethod(
            context, [done = std::move(done), result = std::move(result)] { done(result); }, Qt::QueuedConnection);
    });
}
