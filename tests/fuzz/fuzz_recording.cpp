// A recording file as a recorder or a download hands it in: the header reader of the import, the
// header parser and the whole load of the ECG view (de-interleaving, derived leads, baseline filter).
#include "fuzzfile.h"

#include "core/ecg/ecgheader.h"
#include "core/ecg/ecgloader.h"
#include "core/recording/readfilehead.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = FuzzFile::write(QStringLiteral("input.rcd"), data, size);
    EcgHeader::parse(QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const EcgLoader::Result loaded = EcgLoader::load(path);
    // The import's reader deletes a file below its minimum size: read it last.
    qint64 total = static_cast<qint64>(size);
    quint32 endPosition = 0;
    ReadFileHead(path, total, endPosition);
    QFile::remove(path);
    return 0;
}
