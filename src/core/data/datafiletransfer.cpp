#include "core/data/datafiletransfer.h"

#include "core/common/appsettings.h"
#include "core/common/lenientint.h"
#include "core/common/log.h"
#include "core/common/textcodec.h"
#include "core/data/datafileinformation.h"
#include "core/service/serviceconfig.h"
#include "core/service/servicetoken.h"
#include "core/service/uploadregistration.h"
#include "core/transfer/downloadconversation.h"
#include "core/transfer/transferjob.h"
#include "core/transfer/transferobserver.h"
#include "core/transfer/uploadconversation.h"

DataFileTransfer::~DataFileTransfer()
{
    if (m_thread.joinable()) {
        m_transferState = TransferState::StopRequested;
    }
    joinOthers();
}

void DataFileTransfer::Reset()
{
    m_transferState = TransferState::Idle;
    m_speed = 0;
    m_remaining = 0;
    m_observer = nullptr;
}

QString DataFileTransfer::SpeedText() const
{
    const qint64 speed = m_speed.load();
    if (speed > 1048576) {
        return QString::asprintf("%.2f MB/s", speed / 1048576.0);
    }
    if (speed > 1024) {
        return QString::asprintf("%.2f KB/s", speed / 1024.0);
    }
    return QString::asprintf("%d Bit/s", static_cast<int>(speed));
}

void DataFileTransfer::WaitTransfer()
{
    joinOthers();
}

void DataFileTransfer::joinOthers()
{
    const std::thread::id self = std::this_thread::get_id();
    for (std::jthread* thread : {&m_ended, &m_thread}) {
        if (thread->joinable() && thread->get_id() != self) {
            thread->join();
        }
    }
}

QString DataFileTransfer::failureText() const
{
    return TransportFailureText(m_failure.load(), ServiceConfig::instance().values().host,
                                LenientToInt(AppSettings::instance().tcpPort()));
}

TransferJob DataFileTransfer::transferJob(const DataFileInformation& row)
{
    TransferJob job;
    job.host = ServiceConfig::instance().values().host;
    job.port = AppSettings::instance().tcpPort();
    job.token = TextCodec::toAnsi(ServiceToken::instance().value());
    job.dataId = TextCodec::toAnsi(row.m_dataId);
    // The wire carries the size as a signed 32-bit field; an upload covers at most 1600 chunks anyway.
    job.size = static_cast<std::int32_t>(row.m_size);
    job.localPath = row.m_localPath;
    job.state = &m_transferState;
    job.speed = &m_speed;
    job.remainingTime = &m_remaining;
    job.failure = &m_failure;
    job.localFailure = &m_localFailure;
    // The observer is taken now: the page may reset the transfer while it handles the final event.
    TransferObserver* observer = m_observer;
    job.notify = [observer](int code, int percent) {
        if (observer != nullptr) {
            observer->transferEvent(code, percent);
        }
    };
    return job;
}

void DataFileTransfer::startThread(int (*procedure)(TransferJob&), TransferJob job)
{
    // A previous transfer has sent its final event; its thread is ending. Started from that final
    // event, the previous thread is the calling one: it is kept to be joined later.
    joinOthers();
    if (m_thread.joinable()) {
        m_ended = std::move(m_thread);
    }
    // The progress shown is the new transfer's from its start.
    m_speed = 0;
    m_remaining = 0;
    m_failure = TransportFailure::None;
    m_localFailure = LocalFailure::None;
    m_thread = std::jthread([procedure, job = std::move(job)]() mutable { procedure(job); });
}

int DataFileTransfer::UpLoad(DataFileInformation& row, QString& message, const SubjectInfo& subject)
{
    UploadRegistration registration;
    registration.deviceNumber = row.m_deviceNumber;
    registration.fileName = row.m_fileName;
    registration.size = row.m_size;
    registration.startSeconds = row.StartInstant();
    registration.durationSeconds = row.m_duration;
    registration.name = subject.name;
    registration.idCard = subject.idCard;
    registration.age = subject.age;
    registration.region = subject.location;
    registration.phone = subject.telephone;
    registration.serviceType = subject.serviceType;
    registration.gender = subject.sex;
    registration.remarks = subject.remarks;
    QString dataId;
    TransportFailure failure = TransportFailure::None;
    const int registered = registration.Register(dataId, message, &failure);
    m_failure = failure;
    m_localFailure = LocalFailure::None;
    if (registered != 1) {
        return 0;
    }
    row.m_dataId = dataId;
    startThread(&runUploadConversation, transferJob(row));
    return 1;
}

int DataFileTransfer::DownLoad(const DataFileInformation& row, const QString& userNumber)
{
    MLOG_INFO(QStringLiteral("用户下载数据"));
    TransferJob job = transferJob(row);
    // A catalogue row whose local copy is gone is removed before the download recreates the file.
    job.beforeOpen = [row, userNumber] { row.CheckLocalValid(userNumber); };
    startThread(&runDownloadConversation, std::move(job));
    return 1;
}
