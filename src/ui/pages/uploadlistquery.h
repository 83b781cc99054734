#pragma once

#include "core/data/datafileinfolist.h"
#include "core/quality/recordingquality.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <thread>

// One page of the upload list as the catalogue query found it.
struct UploadListPage
{
    bool ok = false;
    int page = 0;       // 1-based
    int pageCount = -1; // counted for page 1 only; -1 otherwise
    QList<DataFileInformation> records;
    // The analysis summary of each record, row for row; absent when there is none or it is stale.
    QList<std::optional<RecordingQuality>> qualities;
};

// Runs the upload page's catalogue query on a thread of its own, so that the GUI thread never waits for
// the database, and hands the page's rows to a callback on the thread of a context object. The query
// owns its thread: a new query and the destruction join the previous one, and a result whose context
// has gone is dropped.
class UploadListQuery
{
public:
    using Done = std::function<void(const UploadListPage& result)>;

    explicit UploadListQuery(QObject* context);
    ~UploadListQuery();
    UploadListQuery(const UploadListQuery&) = delete;
    UploadListQuery& operator=(const UploadListQuery&) = delete;

    // Loads `page` (1-based) with the filter, times and user of `list`; page 1 also counts the pages.
    void start(DataFileInfoList list, int page, Done done);

private:
    QPointer<QObject> m_context;
    std::jthread m_thread;
};
