#include "core/common/profilefile.h"

#include "core/common/log.h"
#include "core/common/regularfile.h"

#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>

#include <optional>

namespace {

// One writer at a time within the process: read-modify-write of the whole file.
QMutex g_writeMutex;

const QByteArray Utf8Bom("\xEF\xBB\xBF");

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
    const QByteArray data = readAll(path).value_or(QByteArray());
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
    QByteArray data = *read;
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
    file.write(data);
    return file.commit();
}

} // namespace ProfileFile
