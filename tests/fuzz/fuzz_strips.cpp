// A report's strip file as the service hands it out, read by offset and length: the count, the table
// and the page images. The input is the strip file; every read past its end fails like a failed exchange.
#include "core/report/stripfetch.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray file = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    StripFetch::read([&file](std::int32_t offset, std::int32_t length) -> std::optional<QByteArray> {
        if (offset < 0 || length < 0 || offset > file.size())
            return std::nullopt;
        // A service may answer with fewer bytes than asked for at the end of the file.
        return file.mid(offset, length);
    });
    return 0;
}
