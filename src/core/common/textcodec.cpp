/*
 * Converts text between QString and the configured byte encoding through iconv, with UTF-8 handled
 * directly by Qt. The encoding name lives in one mutex-guarded global: setEncoding probes a name
 * and writes it, and encoding reads it. fromAnsi and toAnsi copy the name and then convert outside
 * the lock, so a concurrent setEncoding only affects later calls. Undecodable input bytes are
 * dropped one at a time instead of failing the text.
 */
#include "core/common/textcodec.h"

#include <QMutex>

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace {

QMutex g_mutex;
QString g_encoding; // empty = UTF-8

bool isUtf8(const QString& name)
{
    // Both spellings match in any case, so "utf8" and "UTF-8" skip iconv entirely.
    return name.isEmpty() || name.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0;
}

// Converts with iconv; bytes that cannot be converted are skipped rather than failing the whole text.
QByteArray convert(const QByteArray& input, const QByteArray& to, const QByteArray& from)
{
    iconv_t cd = iconv_open(to.constData(), from.constData());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return {};
    }
    // Four output bytes per input byte plus 16 spare: 10 input bytes get a 56-byte buffer.
    std::vector<char> buffer(static_cast<size_t>(input.size()) * 4 + 16);
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = static_cast<size_t>(input.size());
    char* out = buffer.data();
    size_t outLeft = buffer.size();
    while (inLeft > 0) {
        // A return other than -1 means the rest of the input was converted, so the loop ends.
        if (iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1)) {
            break;
        }
        if (errno == EILSEQ || errno == EINVAL) {
            ++in; // skip one undecodable byte
            --inLeft;
            continue;
        }
        break; // E2BIG cannot happen with the 4x buffer; stop on anything else
    }
    iconv_close(cd);
    return QByteArray(buffer.data(), static_cast<qsizetype>(buffer.size() - outLeft));
}

} // namespace

namespace TextCodec {

bool setEncoding(const QString& name)
{
    QMutexLocker lock(&g_mutex);
    if (isUtf8(name)) {
        g_encoding.clear();
        return true;
    }
    // Opening a converter is the probe, and it is closed at once; only a name that iconv accepts
    // as a source for UTF-8 is stored.
    iconv_t cd = iconv_open("UTF-8", name.toLatin1().constData());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        g_encoding.clear();
        return false;
    }
    iconv_close(cd);
    g_encoding = name;
    return true;
}

QString encoding()
{
    QMutexLocker lock(&g_mutex);
    return g_encoding.isEmpty() ? QStringLiteral("UTF-8") : g_encoding;
}

QString fromAnsi(const QByteArray& bytes)
{
    const QString name = encoding();
    if (isUtf8(name)) {
        return QString::fromUtf8(bytes);
    }
    return QString::fromUtf8(convert(bytes, "UTF-8", name.toLatin1()));
}

QByteArray toAnsi(const QString& text)
{
    const QString name = encoding();
    if (isUtf8(name)) {
        return text.toUtf8();
    }
    return convert(text.toUtf8(), name.toLatin1(), "UTF-8");
}

QString fromAnsiField(const char* data, int size)
{
    int length = 0;
    // Stops at the first NUL or after size bytes: with size 8, "AB\0…" gives 2 bytes, and 8 bytes
    // without a NUL give all 8.
    while (length < size && data[length] != '\0') {
        ++length;
    }
    return fromAnsi(QByteArray(data, length));
}

} // namespace TextCodec
