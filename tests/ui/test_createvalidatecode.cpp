/*
 * Checks the captcha generator: its four-letter text, its two noise modes, the 100 by 24 pixel,
 * 24-bit BMP it writes, and where its text lands. seeded builds a generator whose every step is
 * seeded by one fixed value through the injected seed function, so each test can reproduce a
 * captcha. seedFor scans seeds 0 to 999 for one giving a wanted noise mode. Each test calls
 * newCode before reading the code, noise or image.
 */
#include "ui/dialogs/createvalidatecode.h"

#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {

// Opaque pure white; whiteDotsOnBlack counts only pixels exactly equal to it.
constexpr QRgb kWhite = 0xFFFFFFFF;
// Thin strokes are drawn antialiased: their core is not always pure white.
constexpr int kNearWhite = 0xE0;

// BMP header fields are little-endian; the caller keeps offset plus 2 (or 4 for le32) inside the
// array.
quint16 le16(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

quint32 le32(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

// A captcha whose every step seeds with `seed`, as when all of them fall into one millisecond.
CCreateValidateCode seeded(unsigned seed)
{
    // The lambda returns seed on every call, so all steps start from the same value.
    return CCreateValidateCode([seed] { return seed; });
}

// The first seed in 0-999 that gives the noise mode.
unsigned seedFor(CCreateValidateCode::Noise noise)
{
    // Falls back to 0 when no seed in range gives the mode; the noise check in
    // fileHasTheBitmapHeaders would then fail.
    for (unsigned seed = 0; seed < 1000; ++seed) {
        CCreateValidateCode captcha = seeded(seed);
        captcha.newCode();
        if (captcha.noise() == noise)
            return seed;
    }
    return 0;
}

} // namespace

class TestCreateValidateCode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void textIsFourLowercaseLetters()
    {
        // 200 seeds must give more than 150 distinct codes, so the text depends on the seed.
        QSet<QString> codes;
        for (unsigned seed = 0; seed < 200; ++seed) {
            CCreateValidateCode captcha = seeded(seed);
            captcha.newCode();
            const QString code = captcha.code();
            QCOMPARE(code.size(), 4);
            for (QChar c : code)
                QVERIFY2(c >= u'a' && c <= u'z', qPrintable(code));
            codes.insert(code);
        }
        // The letters follow the generator, not a fixed text.
        QVERIFY(codes.size() > 150);
    }

    void sameMillisecondGivesTheSameText()
    {
        // Two generators with the same seed function must agree on text and noise mode.
        CCreateValidateCode first = seeded(4711);
        CCreateValidateCode second = seeded(4711);
        first.newCode();
        second.newCode();
        QCOMPARE(first.code(), second.code());
        QCOMPARE(first.noise(), second.noise());
    }

    void fileHasTheBitmapHeaders_data()
    {
        QTest::addColumn<int>("noise");
        QTest::newRow("white dots") << int(CCreateValidateCode::Noise::WhiteDots);
        QTest::newRow("random colours") << int(CCreateValidateCode::Noise::RandomColours);
    }
    void fileHasTheBitmapHeaders()
    {
        QFETCH(int, noise);
        CCreateValidateCode captcha = seeded(seedFor(CCreateValidateCode::Noise(noise)));
        captcha.newCode();
        QCOMPARE(int(captcha.noise()), noise);
        const QString path = m_dir.filePath(QStringLiteral("captcha.bmp"));
        QVERIFY(captcha.makeImageFile(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The 14-byte file header and 40-byte info header make 54; a row of 100 pixels at 3 bytes
        // is 300, already a multiple of 4, so 24 rows take 7200 bytes and the file 7254.
        QCOMPARE(bytes.size(), 54 + 7200);
        QCOMPARE(bytes.left(2), QByteArray("BM"));
        QCOMPARE(le32(bytes, 2), quint32(7254));
        QCOMPARE(le16(bytes, 6), quint16(0));
        QCOMPARE(le16(bytes, 8), quint16(0));
        // Pixel data starts right after both headers, and 40 is the info header's size.
        QCOMPARE(le32(bytes, 10), quint32(54));
        QCOMPARE(le32(bytes, 14), quint32(40));
        QCOMPARE(qint32(le32(bytes, 18)), 100);
        // Positive: the rows are stored bottom-up.
        QCOMPARE(qint32(le32(bytes, 22)), 24);
        QCOMPARE(le16(bytes, 26), quint16(1));
        // 24 bits per pixel in one plane; the fields from offset 30 to 53 are all zero: no
        // compression and no palette.
        QCOMPARE(le16(bytes, 28), quint16(24));
        for (int offset = 30; offset < 54; offset += 4)
            QCOMPARE(le32(bytes, offset), quint32(0));
        // The first stored row is the picture's bottom row, in blue, green, red order.
        const QRgb bottomLeft = captcha.image().pixel(0, 23);
        // The first three pixel bytes are pixel (0, 23).
        QCOMPARE(quint8(bytes.at(54)), quint8(qBlue(bottomLeft)));
        QCOMPARE(quint8(bytes.at(55)), quint8(qGreen(bottomLeft)));
        QCOMPARE(quint8(bytes.at(56)), quint8(qRed(bottomLeft)));
        const QRgb topRight = captcha.image().pixel(99, 0);
        // The top row is stored last and ends with pixel 99, whose red is the file's final byte.
        QCOMPARE(quint8(bytes.at(bytes.size() - 1)), quint8(qRed(topRight)));
    }

    void anIndependentReaderDecodesTheFile()
    {
        CCreateValidateCode captcha = seeded(seedFor(CCreateValidateCode::Noise::RandomColours));
        captcha.newCode();
        const QString path = m_dir.filePath(QStringLiteral("decoded.bmp"));
        QVERIFY(captcha.makeImageFile(path));
        QImageReader reader(path);
        // Qt must recognise the file as BMP and decode it to exactly the generator's image once
        // converted to RGB32.
        QCOMPARE(reader.format(), QByteArray("bmp"));
        const QImage decoded = reader.read();
        QVERIFY2(!decoded.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(decoded.size(), QSize(100, 24));
        QCOMPARE(decoded.convertToFormat(QImage::Format_RGB32), captcha.image());

        // The file tool gives a second reading of the header outside Qt; where it is missing the
        // test is skipped after the Qt check has passed.
        const QString fileTool = QStandardPaths::findExecutable(QStringLiteral("file"));
        if (fileTool.isEmpty())
            QSKIP("file(1) is not installed: the second reader is skipped");
        QProcess process;
        process.start(fileTool, {QStringLiteral("-b"), path});
        QVERIFY(process.waitForFinished());
        const QString description = QString::fromUtf8(process.readAllStandardOutput());
        QVERIFY2(description.contains(QStringLiteral("PC bitmap")), qPrintable(description));
        // "100 x 24 x 24" is width, height and bits per pixel.
        QVERIFY2(description.contains(QStringLiteral("100 x 24 x 24")), qPrintable(description));
    }

    void whiteDotsOnBlack()
    {
        CCreateValidateCode captcha = seeded(seedFor(CCreateValidateCode::Noise::WhiteDots));
        captcha.newCode();
        QVERIFY(captcha.makeImageFile(m_dir.filePath(QStringLiteral("dots.bmp"))));
        int black = 0;
        int white = 0;
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 100; ++x) {
                const QRgb pixel = captcha.image().pixel(x, y);
                // Of the 2400 pixels, at least 150 must be pure white dots and more than 1600
                // opaque black.
                black += pixel == 0xFF000000 ? 1 : 0;
                white += pixel == kWhite ? 1 : 0;
            }
        }
        QVERIFY2(white >= 150, qPrintable(QString::number(white)));
        QVERIFY2(black > 1600, qPrintable(QString::number(black)));
    }

    // On random colours (the AND of two random values, seldom bright) only the text is near white: it must lie inside
    // the picture, not cut at its edges, whatever face, size, weight and turn the captcha drew.
    void textStaysInsideThePicture()
    {
        int checked = 0;
        // Takes the first 40 random-colour seeds among 0 to 399; the final count check fails if
        // fewer exist.
        for (unsigned seed = 0; seed < 400 && checked < 40; ++seed) {
            CCreateValidateCode captcha = seeded(seed);
            captcha.newCode();
            if (captcha.noise() != CCreateValidateCode::Noise::RandomColours)
                continue;
            ++checked;
            QVERIFY(captcha.makeImageFile(m_dir.filePath(QStringLiteral("inside.bmp"))));
            QRect text;
            for (int y = 0; y < 24; ++y) {
                for (int x = 0; x < 100; ++x) {
                    const QRgb pixel = captcha.image().pixel(x, y);
                    // A pixel counts as text when all three channels reach 0xE0; uniting 1-pixel
                    // rectangles grows the text's bounding box.
                    if (qRed(pixel) >= kNearWhite && qGreen(pixel) >= kNearWhite && qBlue(pixel) >= kNearWhite)
                        text |= QRect(x, y, 1, 1);
                }
            }
            const QString what = QStringLiteral("seed %1: text at %2,%3 %4x%5")
                                     .arg(seed)
                                     .arg(text.x())
                                     .arg(text.y())
                                     .arg(text.width())
                                     .arg(text.height());
            // At least 20 by 6 guards against a box made of only a few bright noise pixels.
            QVERIFY2(text.width() >= 20 && text.height() >= 6, qPrintable(what));
            // The box must not touch the top, bottom or right edge; the left edge is not checked.
            QVERIFY2(text.top() > 0 && text.bottom() < 23 && text.right() < 99, qPrintable(what));
        }
        QCOMPARE(checked, 40);
    }

    void anUnwritableFileFails()
    {
        CCreateValidateCode captcha = seeded(1);
        captcha.newCode();
        // The folder does not exist, so the file cannot be created and makeImageFile returns
        // false.
        QVERIFY(!captcha.makeImageFile(m_dir.filePath(QStringLiteral("missing/captcha.bmp"))));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestCreateValidateCode)
#include "test_createvalidatecode.moc"
