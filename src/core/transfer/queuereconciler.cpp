/*
 * Finds the user's catalogue rows still at upload status 1. For each row it can claim, it makes
 * sure a queue entry exists and sets the row back to status 0.
 */
#include "core/transfer/queuereconciler.h"

#include "core/common/log.h"
#include "core/data/datafileinfolist.h"
#include "core/data/transferqueuetable.h"
#include "core/transfer/transferlock.h"

namespace {

// Catalogue status of an upload in progress.
constexpr int kUploading = 1;

QList<DataFileInformation> uploadingRows(const QString& userNumber)
{
    DataFileInfoList list;
    list.m_userNumber = userNumber;
    // Every status other than not uploaded and uploaded: the uploading rows are among them.
    list.m_filterText = DataFileInfoList::UploadFilterText(false, false, DataFileInfoList::StatusFilter::Other);
    QList<DataFileInformation> rows;
    const int pages = list.GetUpLoadQueryPage();
    // Stops at the first page that fails to load, so no later page is read.
    for (int page = 1; page <= pages && list.GetUpLoadQueryData(page); ++page) {
        for (const DataFileInformation& record : std::as_const(list.m_records)) {
            if (record.m_status == kUploading) {
                rows.append(record);
            }
        }
    }
    return rows;
}

} // namespace

int QueueReconciler::reconcile(const QString& userNumber, const QString& dataFolder)
{
    int requeued = 0;
    TransferQueueTable::ensure();
    for (const DataFileInformation& record : uploadingRows(userNumber)) {
        QueuedTransfer entry;
        entry.direction = TransferDirection::Upload;
        entry.userNumber = userNumber;
        entry.record = record;
        entry.subject.name = record.m_personName;
        // Held while the check runs, so that no other program starts on the row in between.
        const std::optional<TransferLock> claim = TransferLock::tryClaim(dataFolder, entry);
        // A live program holds the claim: it is uploading the row right now, and the row stays as
        // it is.
        if (!claim) {
            continue;
        }
        // An entry already queued is kept as it is. When the insert fails, the row is skipped and
        // its status is not reset without a queue entry.
        if (!TransferQueueTable::find(entry) && !TransferQueueTable::put(entry)) {
            continue;
        }
        // A row counts as requeued only when its status write returns 1.
        if (record.UpDateLoadStatus(0, QString(), userNumber) == 1) {
            MLOG_INFO(QStringLiteral("上传中断的数据重新排队,%1").arg(record.m_fileName));
            ++requeued;
        }
    }
    return requeued;
}
