/*
 * Runs at most one download through its DataFileTransfer and observes that transfer itself: each
 * event goes on to the page, and a final event marks the transfer idle and releases the slot.
 */
#include "core/transfer/downloadcontroller.h"

#include "core/transfer/transferjob.h"

DownloadController::DownloadController(TransferObserver& page, std::function<QString()> userNumber)
    : m_page(page)
    , m_userNumber(std::move(userNumber))
{
}

DownloadController::~DownloadController()
{
    m_slot.close();
    stop();
    // The transfer thread calls back into this object, so it is waited for before the members go.
    m_transfer.WaitTransfer();
}

DownloadController::Start DownloadController::start(const DataFileInformation& record)
{
    if (record.IsDownLoadOver(m_userNumber()) == 1) {
        return Start::AlreadyLocal;
    }
    if (!m_slot.tryClaim()) {
        return Start::Busy;
    }
    // The slot is released inside the previous transfer's last event while its thread may still
    // run, so that thread is waited for before m_transfer is reused.
    m_transfer.WaitTransfer();
    m_current = record;
    m_transfer.setObserver(this);
    m_transfer.m_transferState = TransferState::Running;
    m_transfer.DownLoad(m_current, m_userNumber());
    return Start::Started;
}

void DownloadController::stop()
{
    if (m_transfer.m_transferState.load() == TransferState::Running) {
        m_transfer.m_transferState = TransferState::StopRequested;
    }
}

void DownloadController::wait()
{
    m_slot.waitIdle();
    m_transfer.WaitTransfer();
}

void DownloadController::transferEvent(int code, int percent)
{
    if (code == TransferEvent::Finished) {
        m_current.InsertFileInfo(m_userNumber());
    }
    m_page.transferEvent(code, percent);
    if (code != TransferEvent::Started && code != TransferEvent::Progress) {
        m_transfer.m_transferState = TransferState::Idle;
        m_slot.release();
    }
}
