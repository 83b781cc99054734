#include "core/data/datafileinformation.h"

#include "core/common/appsettings.h"
#include "core/common/dbcontrol.h"
#include "core/common/log.h"
#include "core/common/textcodec.h"
#include "core/service/serviceconfig.h"
#include "core/service/servicetoken.h"
#include "core/service/uploadregistration.h"
#include "core/transfer/downloadconversation.h"
#include "core/transfer/transferobserver.h"
#include "core/transfer/uploadconversation.h"

#include <QDateTime>
#include <QFileInfo>

#include <cstdio>

DataFileInformation::DataFileInformation(const DataFileInformation& other)
{
    *this = other;
}

DataFileInformation::~DataFileInformation()
{
    if (m_thread.joinable()) {
        m_transferState = TransferState::StopRequested;
        releaseThread();
    }
}

DataFileInformation& DataFileInformation::operator=(const DataFileInformation& other)
{
    if (this != &other) {
        m_dataId = other.m_dataId;
        m_fileName = other.m_fileName;
        m_deviceNumber = other.m_deviceNumber;
        m_size = other.m_size;
        m_startTime = other.m_startTime;
        m_duration = other.m_duration;
        m_uploadTime = other.m_uploadTime;
        m_personName = other.m_personName;
        m_status = other.m_status;
        m_localPath = other.m_localPath;
        m_transferState = other.m_transferState.load();
        m_speed = other.m_speed.load();
        m_remaining = other.m_remaining.load();
        m_observer = other.m_observer;
    }
    return *this;
}

void DataFileInformation::Reset()
{
    *this = DataFileInformation();
}

QString DataFileInformation::SpeedText() const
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

QString DataFileInformation::SizeText() const
{
    if (m_size > 1048576) {
        return QString::asprintf("%.2f MB", m_size / 1024.0 / 1024.0);
    }
    if (m_size > 1024) {
        return QString::asprintf("%.2f KB", m_size / 1024.0);
    }
    return QString::asprintf("%d Bit", static_cast<int>(m_size));
}

qint64 DataFileInformation::StartInstant() const
{
    // Only the six leading fields count: the service may follow the seconds with a fraction or a zone,
    // and SQLite's datetime text has nothing after them.
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    const QByteArray text = m_startTime.toLatin1();
    if (std::sscanf(text.constData(), "%4d-%2d-%2d %2d:%2d:%2d", &year, &month, &day, &hour, &minute, &second)
        != 6) {
        return 0;
    }
    const QDateTime start(QDate(year, month, day), QTime(hour, minute, second));
    return start.isValid() ? start.toSecsSinceEpoch() : 0;
}

int DataFileInformation::InsertFileInfo(const QString& userNumber) const
{
    try {
        DbStatement statement = DbControl::connection().compileStatement(QStringLiteral(
            "INSERT INTO LOCALDATAFILEINFO VALUES(?,?,?,?,?,datetime(?, 'unixepoch', 'localtime'),"
            "datetime(?, 'unixepoch', 'localtime'),?,?,?);"));
        statement.bind(1, m_fileName);
        statement.bind(2, m_deviceNumber);
        statement.bind(3, userNumber);
        statement.bind(4, 3000);
        statement.bind(5, static_cast<int>(m_size));
        statement.bind(6, static_cast<int>(StartInstant()));
        statement.bind(7, static_cast<int>(StopInstant()));
        statement.bind(8, 5);
        statement.bind(9, m_localPath);
        statement.bind(10, m_personName);
        statement.execDML();
        return 1;
    } catch (const DbException& e) {
        MLOG_DEBUG(QStringLiteral("添加数据文件记录信息错误:%1").arg(e.code()));
        return 0;
    }
}

int DataFileInformation::UpDateLoadStatus(int status, const QString& namePrefix, const QString& userNumber) const
{
    try {
        DbStatement statement = DbControl::connection().compileStatement(QStringLiteral(
            "UPDATE LOCALDATAFILEINFO SET i_istatus=?,c_filename=?  WHERE c_filename =? AND c_prono=? AND i_userid=?;"));
        statement.bind(1, status);
        statement.bind(2, namePrefix + m_fileName);
        statement.bind(3, m_fileName);
        statement.bind(4, m_deviceNumber);
        statement.bind(5, userNumber);
        statement.execDML();
        return 1;
    } catch (const DbException& e) {
        MLOG_DEBUG(QStringLiteral("修改数据传输状态失败:%1").arg(e.code()));
        return 0;
    }
}

int DataFileInformation::CheckLocalValid(const QString& userNumber) const
{
    if (!m_localPath.isEmpty() && QFileInfo::exists(m_localPath)) {
        return 1;
    }
    try {
        DbStatement statement = DbControl::connection().compileStatement(
            QStringLiteral("DELETE FROM LOCALDATAFILEINFO WHERE c_filename=? AND c_prono=? AND i_userid=?;"));
        statement.bind(1, m_fileName);
        statement.bind(2, m_deviceNumber);
        statement.bind(3, userNumber);
        statement.execDML();
    } catch (const DbException& e) {
        MLOG_DEBUG(QStringLiteral("查询下载用户数据记录错误:%1").arg(e.code()));
    }
    return 0;
}

int DataFileInformation::IsDownLoadOver(const QString& userNumber) const
{
    try {
        DbStatement statement = DbControl::connection().compileStatement(QStringLiteral(
            "SELECT * FROM LOCALDATAFILEINFO WHERE c_filename=? AND c_prono=? AND i_userid=? AND i_istatus <> 4;"));
        statement.bind(1, m_fileName);
        statement.bind(2, m_deviceNumber);
        statement.bind(3, userNumber);
        if (statement.execQuery().eof()) {
            return 0;
        }
    } catch (const DbException& e) {
        MLOG_DEBUG(QStringLiteral("查询下载用户数据记录错误:%1").arg(e.code()));
        return 0;
    }
    return CheckLocalValid(userNumber);
}

void DataFileInformation::WaitTransfer()
{
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) {
        m_thread.join();
    }
}

void DataFileInformation::releaseThread()
{
    if (!m_thread.joinable()) {
        return;
    }
    // Called by the observer on the transfer thread itself: that thread is handling its final event
    // and touches the record no more, so it is let go instead of waited for.
    if (m_thread.get_id() == std::this_thread::get_id()) {
        m_thread.detach();
    } else {
        m_thread.join();
    }
}

TransferJob DataFileInformation::transferJob()
{
    TransferJob job;
    job.host = ServiceConfig::instance().values().host;
    job.port = AppSettings::instance().tcpPort();
    job.token = TextCodec::toAnsi(ServiceToken::instance().value());
    job.dataId = TextCodec::toAnsi(m_dataId);
    // The wire carries the size as a signed 32-bit field; an upload covers at most 1600 chunks anyway.
    job.size = static_cast<std::int32_t>(m_size);
    job.localPath = m_localPath;
    job.state = &m_transferState;
    job.speed = &m_speed;
    job.remainingTime = &m_remaining;
    // The observer is taken now: the page may reset the record while it handles the final event.
    TransferObserver* observer = m_observer;
    job.notify = [observer](int code, int percent) {
        if (observer != nullptr) {
            observer->transferEvent(code, percent);
        }
    };
    return job;
}

void DataFileInformation::startThread(int (*procedure)(TransferJob), TransferJob job)
{
    // A previous transfer of this record has sent its final event; its thread is ending.
    releaseThread();
    m_thread = std::thread(procedure, std::move(job));
}

int DataFileInformation::UpLoad(QString& message, const SubjectInfo& subject)
{
    UploadRegistration registration;
    registration.deviceNumber = m_deviceNumber;
    registration.fileName = m_fileName;
    registration.size = m_size;
    registration.startSeconds = StartInstant();
    registration.durationSeconds = m_duration;
    registration.name = subject.name;
    registration.idCard = subject.idCard;
    registration.age = subject.age;
    registration.region = subject.location;
    registration.phone = subject.telephone;
    registration.serviceType = subject.serviceType;
    registration.gender = subject.sex;
    registration.remarks = subject.remarks;
    QString dataId;
    if (registration.Register(dataId, message) != 1) {
        return 0;
    }
    m_dataId = dataId;
    startThread(&DataFileInformation::upload, transferJob());
    return 1;
}

int DataFileInformation::DownLoad(const QString& userNumber)
{
    MLOG_INFO(QStringLiteral("用户下载数据"));
    TransferJob job = transferJob();
    // A catalogue row whose local copy is gone is removed before the download recreates the file.
    DataFileInformation row;
    row.m_fileName = m_fileName;
    row.m_deviceNumber = m_deviceNumber;
    row.m_localPath = m_localPath;
    job.beforeOpen = [row, userNumber] { row.CheckLocalValid(userNumber); };
    startThread(&DataFileInformation::download, std::move(job));
    return 1;
}

int DataFileInformation::upload(TransferJob job)
{
    return runUploadConversation(job);
}

int DataFileInformation::download(TransferJob job)
{
    return runDownloadConversation(job);
}
