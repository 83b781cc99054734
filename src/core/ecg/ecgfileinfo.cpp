/*
 * Builds a recording's description from an open device. It checks the file size and the header
 * bytes, parses the header, counts the stored leads and whole frames, and fills the info fields.
 * Every failure goes through failed, which fills whichever out-parameters were given and returns
 * nullopt.
 */
#include "ecgfileinfo.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>

#include <climits>

namespace EcgFileInfo {

namespace {

// Null pointers are skipped, so callers pass only the outputs they want.
std::optional<EcgRecordingInfo> failed(QString* error, Failure* failure, Failure kind, const QString& text)
{
    if (error != nullptr) {
        *error = text;
    }
    if (failure != nullptr) {
        *failure = kind;
    }
    return std::nullopt;
}

} // namespace

std::optional<EcgRecordingInfo> read(QIODevice& file, const QString& path, QString* error, Failure* failure,
                                     QString* headerFault)
{
    const qint64 size = file.size();
    // A failed seek yields an empty array, which the size check below rejects as unreadable.
    const QByteArray raw = file.seek(0) ? file.read(EcgHeader::Size) : QByteArray();
    if (size < EcgHeader::Size || raw.size() < EcgHeader::Size) {
        return failed(error, failure, Failure::HeaderUnreadable, QStringLiteral("读取文件头失败，%1").arg(path));
    }
    QString reason;
    std::optional<EcgHeader> header = EcgHeader::parse(raw, &reason);
    if (!header) {
        if (headerFault != nullptr) {
            *headerFault = reason;
        }
        return failed(error, failure, Failure::HeaderInvalid,
                      QStringLiteral("数据文件头无效（%1），%2").arg(reason, path));
    }
    const int stored = header->storedLeadCount();
    if (stored == 0) {
        return failed(error, failure, Failure::NoLeads, QStringLiteral("数据文件没有导联数据，%1").arg(path));
    }
    // With 8 stored leads, a frame is 16 bytes; a file of 500 + 16005 bytes gives 1000 frames, and
    // the trailing 5 bytes are dropped.
    const qint64 frames = (size - EcgHeader::Size) / (qint64{2} * stored);
    // samplesPerLead is a qint32, so this check keeps the narrowing further down exact.
    if (frames > INT_MAX) {
        return failed(error, failure, Failure::TooLarge, QStringLiteral("数据文件太大，%1").arg(path));
    }

    EcgRecordingInfo info;
    info.path = path;
    info.fileName = QFileInfo(QDir::fromNativeSeparators(path)).fileName();
    info.startTime = header->startTime;
    info.endTime = header->endTime;
    // The difference of the header's start and end times, in its units.
    info.duration = static_cast<qint32>(header->endTime - header->startTime);
    info.samplingRate = header->samplingRate;
    info.gainFactor = header->gainFactor;
    info.displayed = EcgLeads::displayedFlags(header->storedFlags);
    // Each flag is 0 or 1, so the sum is the number of shown leads.
    for (const std::uint8_t shown : info.displayed) {
        info.displayedLeadCount += shown;
    }
    info.samplesPerLead = static_cast<qint32>(frames);
    info.header = std::move(*header);
    return info;
}

} // namespace EcgFileInfo
