/*
 * Turns picture bytes into zlib-compressed Base64 text and back, using zlib's one-shot calls on
 * whole buffers. decode refuses any text that is not exactly that form.
 */
#include "core/report/signaturecodec.h"

#include <zlib.h>

namespace SignatureCodec {

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool isTrailingBlank(QChar c)
{
    return isBlank(c) || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

} // namespace

std::optional<QByteArray> decode(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isBlank(text.at(first))) {
        ++first;
    }
    // Only the tail may also carry line ends. A leading CR or LF stays in the core, where the
    // strict decoder refuses it.
    while (last > first && isTrailingBlank(text.at(last - 1))) {
        --last;
    }
    const QString core = text.mid(first, last - first);
    // Example: a core of 10 characters is refused here, since 10 % 4 = 2.
    if (core.isEmpty() || core.size() % 4 != 0) {
        return std::nullopt;
    }
    const QByteArray::FromBase64Result compressed = QByteArray::fromBase64Encoding(
        core.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // toLatin1 turns a character outside Latin-1 into '?', which the strict decoder refuses.
    if (!compressed) {
        return std::nullopt;
    }
    QByteArray picture(InflatedLimit, Qt::Uninitialized);
    // length goes in as the buffer's capacity and comes back as the bytes inflated. A picture that
    // would inflate past 102400 bytes makes uncompress fail, which gives nullopt.
    uLongf length = InflatedLimit;
    if (uncompress(reinterpret_cast<Bytef*>(picture.data()), &length,
                   reinterpret_cast<const Bytef*>(compressed.decoded.constData()),
                   static_cast<uLong>(compressed.decoded.size()))
        != Z_OK) {
        return std::nullopt;
    }
    picture.truncate(static_cast<qsizetype>(length));
    return picture;
}

QString encode(const QByteArray& picture)
{
    // compressBound is zlib's worst case for this input size, so compress2 has room even when the
    // picture does not shrink.
    uLongf length = compressBound(static_cast<uLong>(picture.size()));
    QByteArray compressed(static_cast<qsizetype>(length), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(compressed.data()), &length,
                  reinterpret_cast<const Bytef*>(picture.constData()), static_cast<uLong>(picture.size()),
                  Z_BEST_COMPRESSION)
        != Z_OK) {
        return {};
    }
    compressed.truncate(static_cast<qsizetype>(length));
    // Base64 output is ASCII, so reading it as Latin-1 gives the same characters.
    return QString::fromLatin1(compressed.toBase64());
}

} // namespace SignatureCodec
