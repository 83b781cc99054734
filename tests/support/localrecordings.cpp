/*
 * Helpers over the local store. add writes a recording into the user's folder for the recorder and
 * inserts its catalogue row with status 0. catalogueStatus pages through the upload catalogue to
 * find a file's status. sha256Of hashes a file's bytes.
 */
#include "localrecordings.h"

#include "core/common/appsettings.h"
#include "core/data/datafileinfolist.h"
#include "support/recordingfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace LocalRecordings {

DataFileInformation add(const QString& userNumber, const QString& device, const QString& fileName, qint64 size)
{
    const QString folder =
        AppSettings::instance().dataRoot() + userNumber + QLatin1Char('/') + device + QLatin1Char('/');
    QDir().mkpath(folder);
    // The bytes are generated at least one header long from a seed taken from the name's hash,
    // then cut to size, so the same name gives the same bytes; size 10 gives the first 10 bytes of
    // a header-sized recording.
    const QByteArray bytes =
        RecordingFiles::recording(qMax<qint64>(size, DATA_HEAD::Size), int(qHash(fileName))).left(size);
    QFile file(folder + fileName);
    // A failed open or a short write gives an empty record.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != size) {
        return {};
    }
    DataFileInformation record;
    record.m_fileName = fileName;
    record.m_deviceNumber = device;
    record.m_size = size;
    record.m_startTime = QStringLiteral("2024-05-01 08:00:00");
    record.m_duration = 7200;
    record.m_localPath = folder + fileName;
    record.m_personName = QStringLiteral("吴九");
    // Both the insert and the status update must report exactly one row.
    if (record.InsertFileInfo(userNumber) != 1 || record.UpDateLoadStatus(0, QString(), userNumber) != 1) {
        return {};
    }
    return record;
}

int catalogueStatus(const QString& userNumber, const QString& fileName)
{
    DataFileInfoList list(AppSettings::instance().dataRoot());
    list.m_userNumber = userNumber;
    // The filter takes every status, so the row is found whatever state it is in.
    list.m_filterText = DataFileInfoList::UploadFilterText(false, false, DataFileInfoList::StatusFilter::All);
    const int pages = list.GetUpLoadQueryPage();
    // Pages count from 1, and the scan stops early if a page fails to load; -1 results when no
    // loaded page holds the name.
    for (int page = 1; page <= pages && list.GetUpLoadQueryData(page); ++page) {
        for (const DataFileInformation& record : list.m_records) {
            if (record.m_fileName == fileName) {
                return record.m_status;
            }
        }
    }
    return -1;
}

QByteArray sha256Of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result().toHex();
}

} // namespace LocalRecordings
