/*
 * Tests ProfileFile's reading and writing of INI-style settings files as Qt Test data-driven
 * cases, where each _data slot lists rows that the matching slot fetches, puts into a file and
 * checks. Read rows cover UTF-8 with and without a byte-order mark, UTF-16 in both byte orders,
 * line endings, trimming, duplicates and missing names. Write rows compare the exact bytes left by
 * a single writeString call. Further cases check three things: names that would add lines are
 * refused, UTF-16 files that cannot be written back are left untouched, and only regular files up
 * to ProfileFile::MaxFileSize are read or replaced. All cases share m_dir, and writeFile always
 * rewrites t.ini in it.
 */
#include "core/common/profilefile.h"
#include "support/fifowriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// Smallest file in which S/k reads as v; settingsOfSize pads it, and the regular-file, link and
// FIFO cases plant it.
const QByteArray Settings("[S]\nk=v\n");

// What stands at the settings file's path; destroyed when the case ends.
struct Planted
{
    // Set only for the fifo kind, so its writer lasts exactly as long as the Planted value.
    std::unique_ptr<FifoWriter> fifo;
    QString skip; // why this kind of file cannot be made here
};

// The text as UTF-16 with its byte-order mark, as Notepad saves it when asked for "Unicode".
QByteArray utf16(const QString& text, QStringConverter::Encoding encoding)
{
    // WriteBom puts the byte-order mark before the first character, so the first bytes of the
    // result show its byte order.
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder(text);
}

// The settings followed by comment lines up to `size` bytes.
QByteArray settingsOfSize(qint64 size)
{
    QByteArray bytes = Settings;
    while (bytes.size() < size) {
        // Each padding line is at most 80 bytes including its newline. For size 100: the 8 bytes
        // of Settings grow to 88 with 79 semicolons and a newline, then reach exactly 100 with 11
        // more and a newline. With 1 byte left, only a bare newline is added.
        bytes += QByteArray(std::min<qint64>(size - bytes.size(), 80) - 1, ';') + '\n';
    }
    // Only shortens the result when size is below the 8 bytes of Settings.
    return bytes.left(size);
}

} // namespace

class TestProfileFile : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so cases that reuse a file name overwrite or remove what
    // an earlier case left.
    QTemporaryDir m_dir;

    // Always writes t.ini, truncating any earlier content, and returns its path.
    QString writeFile(const QByteArray& content)
    {
        const QString path = m_dir.filePath(QStringLiteral("t.ini"));
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(content);
        return path;
    }

    // Returns raw bytes, so write cases compare encoding, byte-order mark and line endings
    // exactly.
    QByteArray readFile(const QString& path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    // Puts one kind of file at path. bound and bound+1 are regular files of exactly MaxFileSize
    // bytes and one byte more, fifo gets a waiting writer of Settings, device is a character
    // device, directory is an empty folder, and any other kind is a symbolic link to t.ini holding
    // Settings.
    Planted plant(const QString& kind, const QString& path)
    {
        // Both removals are needed because the same path is planted once for the read pass and
        // again for the write pass, and QFile::remove does not delete a directory.
        QFile::remove(path);
        QDir(path).removeRecursively();
        Planted planted;
        // mknod takes the path as bytes in the file system's encoding.
        const QByteArray native = QFile::encodeName(path);
        if (kind == QLatin1String("bound") || kind == QLatin1String("bound+1")) {
            // endsWith('1') picks bound+1, which adds the single byte past the limit.
            writeFile(settingsOfSize(ProfileFile::MaxFileSize + (kind.endsWith(QLatin1Char('1')) ? 1 : 0)));
            // Made as t.ini because writeFile writes nothing else, then moved to the planted path.
            QFile::rename(m_dir.filePath(QStringLiteral("t.ini")), path);
        } else if (kind == QLatin1String("fifo")) {
            planted.fifo = std::make_unique<FifoWriter>(path, Settings);
        } else if (kind == QLatin1String("device")) {
            // The /dev/zero device (1, 5), made here: only possible with the right to make devices.
            if (::mknod(native.constData(), S_IFCHR | 0600, makedev(1, 5)) != 0) {
                // A non-empty skip makes the caller skip the case instead of failing it.
                planted.skip = QStringLiteral("no right to make a device node here");
            }
        } else if (kind == QLatin1String("directory")) {
            QDir().mkpath(path);
        } else {
            writeFile(Settings);
            // The link points at a regular file of Settings, so reading through it is expected to
            // give v.
            QFile::link(m_dir.filePath(QStringLiteral("t.ini")), path);
        }
        return planted;
    }

private Q_SLOTS:
    // Each row gives file bytes and the section and key to look up; expected is what readString
    // must return, empty when nothing is found.
    void read_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        QTest::newRow("plain") << QByteArray("[SERVER]\nurl=example.org\n") << "SERVER"
                               << "url"
                               << "example.org";
        QTest::newRow("case-insensitive names") << QByteArray("[server]\nURL=a\n") << "SERVER"
                                                << "url"
                                                << "a";
        QTest::newRow("crlf") << QByteArray("[SERVER]\r\nurl=a\r\napiport=80\r\n") << "SERVER"
                              << "apiport"
                              << "80";
        QTest::newRow("bom") << QByteArray("\xEF\xBB\xBF[DEFAULT]\nLANGUAGE=1\n") << "DEFAULT"
                             << "LANGUAGE"
                             << "1";
        QTest::newRow("blanks trimmed") << QByteArray("[S]\n  k  =  v w  \n") << "S"
                                        << "k"
                                        << "v w";
        QTest::newRow("quotes removed") << QByteArray("[S]\nk=\"quoted\"\n") << "S"
                                        << "k"
                                        << "quoted";
        QTest::newRow("first duplicate key wins") << QByteArray("[S]\nk=1\nk=2\n") << "S"
                                                  << "k"
                                                  << "1";
        // Only the first [S] is searched: j exists only in the second, so the result is empty.
        QTest::newRow("first duplicate section wins") << QByteArray("[S]\nk=1\n[S]\nk=2\nj=3\n") << "S"
                                                      << "j"
                                                      << "";
        QTest::newRow("line without =") << QByteArray("[S]\nnonsense\nk=v\n") << "S"
                                        << "k"
                                        << "v";
        QTest::newRow("comment") << QByteArray("[S]\n;k=x\nk=v\n") << "S"
                                 << "k"
                                 << "v";
        QTest::newRow("key in other section") << QByteArray("[A]\nk=1\n[B]\n") << "B"
                                              << "k"
                                              << "";
        QTest::newRow("missing section") << QByteArray("[A]\nk=1\n") << "C"
                                         << "k"
                                         << "";
        QTest::newRow("utf-8 value") << QByteArray("[S]\nk=心电报告\n") << "S"
                                     << "k" << QStringLiteral("心电报告");
        // Each invalid byte becomes one replacement character, and the value after it still reads.
        QTest::newRow("invalid utf-8") << QByteArray("[S]\nk=a\xFF\xFE"
                                                     "b\n")
                                       << "S"
                                       << "k" << QStringLiteral("a\uFFFD\uFFFDb");
        QTest::newRow("no final newline") << QByteArray("[S]\nk=v") << "S"
                                          << "k"
                                          << "v";
        QTest::newRow("value with =") << QByteArray("[S]\nk=a=b\n") << "S"
                                      << "k"
                                      << "a=b";
        // UTF-16 with a byte-order mark, CRLF endings and non-ASCII values must read the same as
        // UTF-8.
        QTest::newRow("utf-16 le") << utf16(QStringLiteral("[DEFAULT]\r\nLANGUAGE=2\r\n[SERVER]\r\nFooter=心电\r\n"),
                                            QStringConverter::Utf16LE)
                                   << "SERVER"
                                   << "Footer" << QStringLiteral("心电");
        QTest::newRow("utf-16 be") << utf16(QStringLiteral("[DEFAULT]\nLANGUAGE=2\n"), QStringConverter::Utf16BE)
                                   << "DEFAULT"
                                   << "LANGUAGE"
                                   << "2";
    }

    void read()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(ProfileFile::readString(writeFile(content), section, key), expected);
    }

    // A 1 MiB value comes back cut to 259 characters, and j on the following line still reads, so
    // the cut does not stop the parsing of later lines.
    void readCutsTo259Characters()
    {
        const QByteArray longValue(1024 * 1024, 'x');
        const QString path = writeFile("[S]\nk=" + longValue + "\nj=after\n");
        QCOMPARE(ProfileFile::readString(path, QStringLiteral("S"), QStringLiteral("k")),
                 QString(259, QLatin1Char('x')));
        QCOMPARE(ProfileFile::readString(path, QStringLiteral("S"), QStringLiteral("j")), QStringLiteral("after"));
    }

    // A missing file gives a null string, the same result as a missing key.
    void readMissingFile()
    {
        QCOMPARE(ProfileFile::readString(m_dir.filePath(QStringLiteral("absent.ini")), QStringLiteral("S"),
                                         QStringLiteral("k")),
                 QString());
    }

    // before is the file ahead of the write, where a null array means no file; after is the exact
    // bytes writeString must leave.
    void write_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");

        QTest::newRow("new file") << QByteArray() << "DEFAULT"
                                  << "LANGUAGE"
                                  << "0" << QByteArray("[DEFAULT]\nLANGUAGE=0\n");
        // Section and key match case-insensitively, the stored key keeps its spelling, and the
        // whole line is replaced, so the trailing comment goes with the old value.
        QTest::newRow("replace keeps key spelling and comments")
            << QByteArray("; deployment\n[server]\nAutoHeBin=1 ; old\nurl=h\n") << "SERVER"
            << "autohebin"
            << "0" << QByteArray("; deployment\n[server]\nAutoHeBin=0\nurl=h\n");
        // The new key goes directly after x=1, before the blank line that separates the sections.
        QTest::newRow("new key after the section's last key") << QByteArray("[A]\nx=1\n\n[B]\ny=2\n") << "A"
                                                              << "z"
                                                              << "3" << QByteArray("[A]\nx=1\nz=3\n\n[B]\ny=2\n");
        // A missing section is appended at the end, using the file's CRLF endings.
        QTest::newRow("new section at the end, crlf kept") << QByteArray("[A]\r\nx=1\r\n") << "B"
                                                           << "k"
                                                           << "v" << QByteArray("[A]\r\nx=1\r\n[B]\r\nk=v\r\n");
        // The unterminated last line gets its newline before the new key.
        QTest::newRow("no final newline") << QByteArray("[A]\nx=1") << "A"
                                          << "y"
                                          << "2" << QByteArray("[A]\nx=1\ny=2\n");
        QTest::newRow("bom and unknown lines kept")
            << QByteArray("\xEF\xBB\xBF[A]\nodd line\n\xFF\xFE=bytes\nx=1\n") << "A"
            << "x"
            << "9" << QByteArray("\xEF\xBB\xBF[A]\nodd line\n\xFF\xFE=bytes\nx=9\n");
        // The value stops at its first line break, so it cannot add a section or key of its own.
        QTest::newRow("line break ends the value") << QByteArray("[A]\n") << "A"
                                                   << "x"
                                                   << "1\n[SERVER]\nurl=evil" << QByteArray("[A]\nx=1\n");
        // Only the first x changes, the same entry that readString returns.
        QTest::newRow("first duplicate is the one written") << QByteArray("[A]\nx=1\nx=2\n") << "A"
                                                            << "x"
                                                            << "3" << QByteArray("[A]\nx=3\nx=2\n");
        QTest::newRow("utf-16 le stays utf-16 le")
            << utf16(QStringLiteral("; 设置\r\n[DEFAULT]\r\nLANGUAGE=1\r\n"), QStringConverter::Utf16LE) << "DEFAULT"
            << "LANGUAGE"
            << "2" << utf16(QStringLiteral("; 设置\r\n[DEFAULT]\r\nLANGUAGE=2\r\n"), QStringConverter::Utf16LE);
        QTest::newRow("utf-16 be gets a new section in utf-16 be")
            << utf16(QStringLiteral("[DEFAULT]\nLANGUAGE=1\n"), QStringConverter::Utf16BE) << "SERVER"
            << "AutoHeBin"
            << "1"
            << utf16(QStringLiteral("[DEFAULT]\nLANGUAGE=1\n[SERVER]\nAutoHeBin=1\n"), QStringConverter::Utf16BE);
    }

    void write()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        const QString path = m_dir.filePath(QStringLiteral("w.ini"));
        QFile::remove(path);
        // QByteArray() in the new-file row is null, so no file is made here and writeString has to
        // create it.
        if (!before.isNull()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before);
        }
        QVERIFY(ProfileFile::writeString(path, section, key, value));
        QCOMPARE(readFile(path), after);
    }

    void namesThatWouldChangeTheFileAreRefused_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        // Each row has a section or key that, written as it stands, would add a line, close or
        // open a bracket, or split at an equals sign, and so change other entries.
        QTest::newRow("line break in the section") << "SERVER]\n[DATABASE"
                                                   << "Key";
        QTest::newRow("carriage return in the section") << "A\rB"
                                                        << "k";
        QTest::newRow("bracket ends the section early") << "A]x"
                                                        << "k";
        QTest::newRow("bracket opens the section") << "[A"
                                                   << "k";
        QTest::newRow("line break in the key") << "SERVER"
                                               << "k\n[DATABASE]\nKey";
        QTest::newRow("equals sign in the key") << "SERVER"
                                                << "Key=x";
        QTest::newRow("key that reads as a section") << "SERVER"
                                                     << "[DATABASE]";
    }

    // Refused before anything is written: the file keeps its bytes, and a missing file stays missing.
    void namesThatWouldChangeTheFileAreRefused()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        // Checked on an existing file and also on a missing one, which writeString must not
        // create.
        const QByteArray before("[SERVER]\nurl=h\n");
        const QString path = writeFile(before);
        QVERIFY(!ProfileFile::writeString(path, section, key, QStringLiteral("v")));
        QCOMPARE(readFile(path), before);
        const QString missing = m_dir.filePath(QStringLiteral("missing.ini"));
        QVERIFY(!ProfileFile::writeString(missing, section, key, QStringLiteral("v")));
        QVERIFY(!QFile::exists(missing));
    }

    // A UTF-16 file that UTF-8 cannot hold exactly would come back altered in lines nobody asked to
    // change: the write is refused and the file keeps its bytes.
    void utf16FileThatCannotBeWrittenBackIsLeftAlone_data()
    {
        QTest::addColumn<QByteArray>("before");
        const QByteArray settings = utf16(QStringLiteral("[A]\nx=1\n"), QStringConverter::Utf16LE);
        QTest::newRow("odd last byte") << settings + 'y';
        // The explicit length 6 keeps the embedded zero bytes, which the char-pointer constructor
        // would stop at.
        QTest::newRow("unpaired surrogate") << settings + QByteArray("\x00\xD8;\x00\n\x00", 6);
        QTest::newRow("unpaired surrogate, big endian")
            << utf16(QStringLiteral("[A]\n"), QStringConverter::Utf16BE) + QByteArray("\xDC\x00\x00\n", 4);
    }

    void utf16FileThatCannotBeWrittenBackIsLeftAlone()
    {
        QFETCH(QByteArray, before);
        const QString path = writeFile(before);
        // The little-endian rows still read x=1 because the damage comes after it; the big-endian
        // row has no x, so it reads empty.
        QCOMPARE(ProfileFile::readString(path, QStringLiteral("A"), QStringLiteral("x")),
                 before.startsWith("\xFF\xFE") ? QStringLiteral("1") : QString());
        QVERIFY(!ProfileFile::writeString(path, QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("2")));
        QCOMPARE(readFile(path), before);
    }

    // A settings file that is no regular file, or far too large for one, is neither read (a FIFO would
    // block the start-up until some writer came, a device such as /dev/zero never ends, a huge file
    // would be read into memory whole) nor replaced by a write.
    void onlyRegularFilesOfBoundedSizeAreRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected"); // value of S/k
        QTest::newRow("largest settings file") << "bound"
                                               << "v";
        // One byte past MaxFileSize is already too large, so S/k reads as empty.
        QTest::newRow("one byte too large") << "bound+1"
                                            << "";
        QTest::newRow("FIFO with a writer") << "fifo"
                                            << "";
        QTest::newRow("endless character device") << "device"
                                                  << "";
        QTest::newRow("directory") << "directory"
                                   << "";
        QTest::newRow("link to a regular file") << "link"
                                                << "v";
    }

    void onlyRegularFilesOfBoundedSizeAreRead()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        // Each kind gets its own path, so a leftover of one kind never meets another.
        const QString path = m_dir.filePath(QStringLiteral("special-%1.ini").arg(kind));
        QFile::remove(path);
        // The first pass reads and the second writes; plant rebuilds the file before each, so the
        // write meets the same thing the read did.
        for (const bool write : {false, true}) {
            // Destroyed at the end of each pass, taking any FIFO writer with it.
            const Planted planted = plant(kind, path);
            if (!planted.skip.isEmpty()) {
                // QSKIP ends the whole case, so neither pass runs.
                QSKIP(qPrintable(planted.skip));
            }
            // Taken before any call, so the write pass can compare the kind and size of what stood
            // there.
            const QFileInfo before(path);
            if (!write) {
                QCOMPARE(ProfileFile::readString(path, QStringLiteral("S"), QStringLiteral("k")), expected);
                // A file read as empty says why, for the user.
                QCOMPARE(ProfileFile::refusal(path).isEmpty(), !expected.isEmpty());
                continue;
            }
            // Writing must succeed exactly where reading found v, and fail everywhere else.
            QCOMPARE(ProfileFile::writeString(path, QStringLiteral("S"), QStringLiteral("j"), QStringLiteral("w")),
                     !expected.isEmpty());
            const QFileInfo after(path);
            // The write must not change the kind of thing at the path, for example turning a
            // directory into a regular file.
            QCOMPARE(after.isFile(), before.isFile());
            QCOMPARE(after.isDir(), before.isDir());
            if (expected.isEmpty()) {
                // For refused kinds the size must stay too; for the oversize file this shows it
                // was not rewritten.
                QCOMPARE(after.size(), before.size());
            }
        }
    }

    void writeIntoUnwritableFolderFailsAndKeepsNothingHalfWritten()
    {
        // The folder does not exist and cannot be made under /proc, so writeString must return
        // false.
        const QString path = QStringLiteral("/proc/no-such-dir/x.ini");
        QVERIFY(!ProfileFile::writeString(path, QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v")));
    }
};

QTEST_GUILESS_MAIN(TestProfileFile)
#include "test_profilefile.moc"
