#include "core/data/datafileinformation.h"

#include <QDateTime>

DataFileInformation::DataFileInformation(const DataFileInformation& other)
{
    *this = other;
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
    }
    return *this;
}

void DataFileInformation::Reset()
{
    *this = DataFileInformation();
}

QString DataFileInformation::SpeedText() const
{
    const qint32 speed = m_speed.load();
    if (speed > 1048576) {
        return QString::asprintf("%.2f MB/s", speed / 1048576.0);
    }
    if (speed > 1024) {
        return QString::asprintf("%.2f KB/s", speed / 1024.0);
    }
    return QString::asprintf("%d Bit/s", speed);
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
    const QDateTime start = QDateTime::fromString(m_startTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return start.isValid() ? start.toSecsSinceEpoch() : 0;
}
