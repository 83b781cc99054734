#include "core/common/profilefile.h"

#include "core/common/log.h"
#include "core/common/regularfile.h"

#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringConverter>

#include <optional>

namespace {

// One writer at a time within the process: read-modify-write of the whole file.
QMutex g_writeMutex;

const QByteArray Utf8Bom("\xEF\xBB\xBF");
const QByteArray Utf16LeBom("\xFF\xFE");
const QByteArray Utf16BeBom("\xFE\xFF");

// A file edited with Notepad may have been saved as UTF-16, which it marks with a byte-order mark.
// The lines below are handled as UTF-8 bytes; such a file is converted to UTF-8 for that and back to
// its own encoding when it is written, so that it never ends up as a mix of two encodings.
struct FileText
{
    QByteArray utf8; // a UTF-8 file as it is, with its mark if it has one
    std::optional<QStringConverter::Encoding> utf16;
    // Whether the file's bytes come back exactly from utf8: not so for UTF-16 with an odd byte or an
    // unpaired surrogate, which UTF-8 cannot hold, so that writing it back would alter other lines.
    bool faithful = true;
};

QByteArray encodeFile(const QByteArray& utf8, std::optional<QStringConverter::Encoding> utf16)
{
    if (!utf16) {
        return utf8;
    }
    QStringEncoder encoder(*utf16);
    const QByteArray& bom = *utf16 == QStringConverter::Utf16LE ? Utf16LeBom : Utf16BeBom;
    return bom + QByteArray(encoder(QString::fromUtf8(utf8)));
}

FileText decodeFile(const QByteArray& bytes)
{
    FileText text;
    if (bytes.startsWith(Utf16LeBom)) {
        text.utf16 = QStringConverter::Utf16LE;
    } else if (bytes.startsWith(Utf16BeBom)) {
        text.utf16 = QStringConverter::Utf16BE;
    } else {
        text.utf8 = bytes;
        return text;
    }
    // The mark is taken off here; a second one after it is text of the file and stays.
    QStringDecoder decoder(*text.utf16, QStringConverter::Flag::ConvertInitialBom);
    text.utf8 = QString(decoder(bytes.mid(Utf16LeBom.size()))).toUtf8();
    text.faithful = encodeFile(text.utf8, text.utf16) == bytes;
    return text;
}

struct Line
{
    QByteArray text; // without the line break
    qsizetype start; // byte offset of the line in the file
    qsizetype end;   // byte offset just past the line break
};

QList<Line> splitLines(const QByteArray& data, qsizetype from)
{
    QList<Line> lines;
    qsizetype at = from;
    while (at < data.size()) {
        qsizetype next = data.indexOf('\n', at);
        const qsizetype stop = next < 0 ? data.size() : next;
        next = next < 0 ? data.size() : next + 1;
        QByteArray text = data.mid(at, stop - at);
        if (text.endsWith('\r')) {
            text.chop(1);
        }
        lines.append({text, at, next});
        at = next;
    }
    return lines;
}

QString decode(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes.trimmed());
}

std::optional<QString> sectionName(const QByteArray& line)
{
    const QByteArray t = line.trimmed();
    if (!t.startsWith('[')) {
        return std::nullopt;
    }
    const qsizetype close = t.indexOf(']');
    return decode(close < 0 ? t.mid(1) : t.mid(1, close - 1));
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Where a key's line sits, and where a new key of the section would go.
struct Location
{
    std::optional<Line> keyLine;
    std::optional<qsizetype> sectionInsertAt; // just past the section's last key line
};

Location locate(const QList<Line>& lines, const QString& section, const QString& key)
{
    Location found;
    bool inSection = false;
    bool sectionSeen = false;
    for (const Line& line : lines) {
        if (const auto name = sectionName(line.text)) {
            if (inSection) {
                break;
            }
            inSection = !sectionSeen && sameName(*name, section);
            if (inSection) {
                sectionSeen = true;
                found.sectionInsertAt = line.end;
            }
            continue;
        }
        if (!inSection) {
            continue;
        }
        const qsizetype eq = line.text.indexOf('=');
        if (eq < 0) {
            continue;
        }
        found.sectionInsertAt = line.end;
        if (!found.keyLine && sameName(decode(line.text.left(eq)), key)) {
            found.keyLine = line;
        }
    }
    return found;
}

// The file's bytes (none when it is missing); nothing at all when it is no regular file or too large
// to be a settings file, which the log says and which is not edited either.
std::optional<QByteArray> readAll(const QString& path)
{
    RegularFile::Contents contents = RegularFile::readAll(path, ProfileFile::MaxFileSize);
    if (!contents.refusal.isEmpty()) {
        MLOG_DEBUG(QStringLiteral("不读取配置文件，%1：%2").arg(path, contents.refusal));
        return std::nullopt;
    }
    return std::move(contents.bytes);
}

QString unquote(QString value)
{
    if (value.size() >= 2 && value.front() == value.back()
        && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))) {
        value = value.mid(1, value.size() - 2);
    }
    return value;
}

} // namespace

namespace ProfileFile {

QString readString(const QString& path, const QString& section, const QString& key)
{
    const QByteArray data = decodeFile(readAll(path).value_or(QByteArray())).utf8;
    const qsizetype from = data.startsWith(Utf8Bom) ? Utf8Bom.size() : 0;
    const Location where = locate(splitLines(data, from), section, key);
    if (!where.keyLine) {
        return {};
    }
    const QByteArray& text = where.keyLine->text;
    return unquote(decode(text.mid(text.indexOf('=') + 1))).left(MaxValueLength);
}

QString refusal(const QString& path)
{
    return RegularFile::readAll(path, MaxFileSize).refusal;
}

bool isValidName(const QString& name)
{
    static const QRegularExpression structural(QStringLiteral("[\\r\\n\\[\\]=]"));
    return !name.contains(structural);
}

bool writeString(const QString& path, const QString& section, const QString& key, const QString& value)
{
    if (!isValidName(section) || !isValidName(key)) {
        return false;
    }
    const QMutexLocker lock(&g_writeMutex);
    const std::optional<QByteArray> read = readAll(path);
    if (!read) {
        return false;
    }
    const FileText text = decodeFile(*read);
    if (!text.faithful) {
        MLOG_DEBUG(
            QStringLiteral("不改写配置文件 %1：其 UTF-16 内容无法原样写回（奇数字节或不成对的代理项）").arg(path));
        return false;
    }
    QByteArray data = text.utf8;
    const QByteArray newline = data.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    QString oneLine = value;
    const qsizetype lineBreak = oneLine.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (lineBreak >= 0) {
        oneLine.truncate(lineBreak);
    }
    const qsizetype from = data.startsWith(Utf8Bom) ? Utf8Bom.size() : 0;
    const Location where = locate(splitLines(data, from), section, key);

    if (where.keyLine) {
        const QByteArray& old = where.keyLine->text;
        const QByteArray keyPart = old.left(old.indexOf('='));
        const QByteArray replacement = keyPart + '=' + oneLine.toUtf8();
        data.replace(where.keyLine->start, old.size(), replacement);
    } else if (where.sectionInsertAt) {
        qsizetype at = *where.sectionInsertAt;
        QByteArray insert = key.toUtf8() + '=' + oneLine.toUtf8() + newline;
        if (at == data.size() && !data.isEmpty() && !data.endsWith('\n')) {
            insert.prepend(newline);
        }
        data.insert(at, insert);
    } else {
        if (!data.isEmpty() && !data.endsWith('\n')) {
            data += newline;
        }
        data += '[' + section.toUtf8() + ']' + newline + key.toUtf8() + '=' + oneLine.toUtf8() + newline;
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(encodeFile(data, text.utf16));
    return file.commit();
}

} // namespace ProfileFile
