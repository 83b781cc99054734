/*
 * Runs one upload at a time for the page. start() refuses when the slot is taken, and autoUpload()
 * waits for it. Both go through begin(), which waits for the previous transfer thread, copies the
 * record and starts the transfer with this object as observer. transferEvent() runs on the
 * transfer thread: it writes the row's status to the catalogue, then passes the event to the page.
 * On a final event it sets the state back to Idle and releases the slot, which lets the next
 * upload claim it.
 */
#include "core/transfer/uploadcontroller.h"

#include "core/transfer/transferjob.h"

UploadController::UploadController(Page& page, std::function<QString()> userNumber)
    : m_page(page)
    , m_userNumber(std::move(userNumber))
{
}

UploadController::~UploadController()
{
    m_slot.close();
    // Only a Running upload is asked to stop; WaitTransfer then lasts until its thread has ended.
    stop();
    m_transfer.WaitTransfer();
}

int UploadController::start(const DataFileInformation& record, const SubjectInfo& subject, QString& message)
{
    if (!m_slot.tryClaim()) {
        message = QStringLiteral("an upload is already running");
        return 0;
    }
    return begin(record, subject, message);
}

void UploadController::autoUpload(const DataFileInformation& record, const SubjectInfo& subject)
{
    if (!m_slot.waitAndClaim()) {
        return;
    }
    QString message;
    if (begin(record, subject, message) != 1) {
        m_page.refused(message);
    }
}

int UploadController::begin(const DataFileInformation& record, const SubjectInfo& subject, QString& message)
{
    // The previous upload has sent its final event; its thread is ending.
    m_transfer.WaitTransfer();
    m_current = record;
    m_statusBefore = record.m_status;
    m_transfer.setObserver(this);
    m_transfer.m_transferState = TransferState::Running;
    if (m_transfer.UpLoad(m_current, message, subject) != 1) {
        m_transfer.m_transferState = TransferState::Idle;
        // The slot the caller claimed is released here, as a final event would otherwise do.
        m_slot.release();
        return 0;
    }
    return 1;
}

void UploadController::stop()
{
    if (m_transfer.m_transferState.load() == TransferState::Running) {
        m_transfer.m_transferState = TransferState::StopRequested;
    }
}

void UploadController::wait()
{
    m_slot.waitIdle();
    m_transfer.WaitTransfer();
}

void UploadController::transferEvent(int code, int percent)
{
    // Every code other than Started and Progress ends the upload, including a stop state passed on
    // as the code.
    const bool ended = code != TransferEvent::Started && code != TransferEvent::Progress;
    if (code == TransferEvent::Started) {
        storeStatus(1);
    } else if (code == TransferEvent::Finished) {
        storeStatus(2);
    } else if (ended) {
        // Nothing uploads the row any more: a row left at 1 would read "uploading" until the next
        // upload, and the "not uploaded" filter would hide it.
        storeStatus(m_statusBefore > 1 ? m_statusBefore : 0);
    }
    m_page.transferEvent(code, percent);
    if (ended) {
        // Idle and the release come only after the page has handled the final event, so start()
        // still refuses while it does.
        m_transfer.m_transferState = TransferState::Idle;
        m_slot.release();
    }
}

void UploadController::storeStatus(int status)
{
    // m_current follows only a write that returned 1, so current() keeps the status last stored.
    if (m_current.UpDateLoadStatus(status, QString(), m_userNumber()) == 1) {
        m_current.m_status = status;
    }
}
