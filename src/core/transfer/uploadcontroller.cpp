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
    stop();
    m_current.WaitTransfer();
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
    m_current.WaitTransfer();
    m_current = record;
    m_current.setObserver(this);
    m_current.m_transferState = TransferState::Running;
    if (m_current.UpLoad(message, subject) != 1) {
        m_current.m_transferState = TransferState::Idle;
        m_slot.release();
        return 0;
    }
    return 1;
}

void UploadController::stop()
{
    if (m_current.m_transferState.load() == TransferState::Running) {
        m_current.m_transferState = TransferState::StopRequested;
    }
}

void UploadController::wait()
{
    m_slot.waitIdle();
    m_current.WaitTransfer();
}

void UploadController::transferEvent(int code, int percent)
{
    if (code == TransferEvent::Started) {
        m_current.UpDateLoadStatus(1, QString(), m_userNumber());
    } else if (code == TransferEvent::Finished) {
        m_current.UpDateLoadStatus(2, QString(), m_userNumber());
    }
    m_page.transferEvent(code, percent);
    if (code != TransferEvent::Started && code != TransferEvent::Progress) {
        m_current.m_transferState = TransferState::Idle;
        m_slot.release();
    }
}
