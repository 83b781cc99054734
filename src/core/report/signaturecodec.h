#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The physician's signature travels as text: the picture file compressed with zlib (level 9), then
// Base64 (standard alphabet, "=" padding).
namespace SignatureCodec {

// The largest picture a signature may inflate to; a larger one is not a signature.
constexpr int InflatedLimit = 102400;

// The picture bytes of a signature text; nullopt when the text is not Base64 (blanks before it and
// blanks or line ends after it are allowed, its length must be a multiple of 4) or does not inflate
// within InflatedLimit.
std::optional<QByteArray> decode(const QString& text);

// The signature text of a picture file's bytes (what a report's signature field carries).
QString encode(const QByteArray& picture);

} // namespace SignatureCodec
