/*
 * Turns raw file-name bytes into text a user can read without being misled. shown() walks the name
 * one UTF-8 sequence at a time. A malformed byte, or a character that does not display as itself,
 * becomes \xNN escapes. A backslash is doubled so that escapes stay unambiguous, and everything
 * else is kept. undecodable() lists the folder entries whose names change after a decode and
 * re-encode through Qt's file-name codec, leaving out those that stat as folders; on non-Unix
 * systems it returns nothing.
 */
#include "core/common/filenametext.h"

#include <QFile>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace {

// Length of the well-formed UTF-8 sequence at `at` (no overlong form, surrogate or value above
// U+10FFFF), or 0.
qsizetype sequenceLength(const QByteArray& bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes.at(i)); };
    const unsigned char lead = byte(at);
    qsizetype length = 0;
    // low and high bound only the first continuation byte; every later continuation byte must lie
    // in 0x80..0xBF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // E0 needs A0..BF next, because lower values would be overlong forms. ED needs 80..9F,
        // because higher values encode surrogates. Likewise F0 needs 90..BF and F4 needs 80..8F,
        // which keeps values at or below U+10FFFF.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the name is malformed.
    if (at + length > bytes.size()) {
        return 0;
    }
    for (qsizetype i = 1; i < length; ++i) {
        const unsigned char next = byte(at + i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) {
            return 0;
        }
    }
    return length;
}

// Characters that do not show as themselves: controls, line and paragraph separators, and format
// characters such as the right-to-left override, which would show the rest of the name reversed.
bool hidden(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

QString escaped(const QByteArray& bytes)
{
    QString text;
    for (const char byte : bytes) {
        // Each byte becomes two lowercase hex digits: byte 0xAE becomes \xae.
        text += QStringLiteral("\\x%1").arg(static_cast<unsigned char>(byte), 2, 16, QLatin1Char('0'));
    }
    return text;
}

} // namespace

namespace FileNameText {

QString shown(const QByteArray& name)
{
    QString text;
    for (qsizetype at = 0; at < name.size();) {
        const qsizetype length = sequenceLength(name, at);
        // A malformed sequence consumes only its lead byte, so decoding restarts at the next byte.
        // Example: bytes C3 28 give \xc3 and then "(".
        const QByteArray sequence = name.mid(at, std::max<qsizetype>(length, 1));
        at += sequence.size();
        const QString character = QString::fromUtf8(sequence);
        // A hidden character is escaped byte by byte: U+202E (E2 80 AE) shows as \xe2\x80\xae.
        if (length == 0 || hidden(character.toUcs4().value(0))) {
            text += escaped(sequence);
        } else if (character == QLatin1String("\\")) {
            text += QStringLiteral("\\\\");
        } else {
            text += character;
        }
    }
    return text;
}

QList<QByteArray> undecodable(const QString& folder)
{
    QList<QByteArray> names;
#ifdef Q_OS_UNIX
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        struct stat status = {};
        // fstatat follows symbolic links, so a link to a folder is left out too. An entry that
        // cannot be stat'ed is kept in the list.
        if (QFile::encodeName(QFile::decodeName(name)) != name
            && !(::fstatat(::dirfd(dir), entry->d_name, &status, 0) == 0 && S_ISDIR(status.st_mode))) {
            names.append(name);
        }
    }
    ::closedir(dir);
#else
    Q_UNUSED(folder);
#endif
    return names;
}

} // namespace FileNameText
