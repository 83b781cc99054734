// A physician's signature as the service sends it: Base64 text of a zlib stream. Whatever decodes must
// stay within the limit, and a picture encoded by us must decode to itself.
#include "core/report/signaturecodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::optional<QByteArray> picture = SignatureCodec::decode(QString::fromLatin1(bytes));
    if (picture && picture->size() > SignatureCodec::InflatedLimit)
        std::abort();
    if (bytes.size() <= SignatureCodec::InflatedLimit && SignatureCodec::decode(SignatureCodec::encode(bytes)) != bytes)
        std::abort();
    return 0;
}
