#include "ui/dialogs/createvalidatecode.h"

#include "ui/kui/fontface.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <chrono>

namespace {

constexpr int kAlphabet = 26;
constexpr int kNoiseModes = 2;
constexpr unsigned kColourRange = 0xFFFFFF;
constexpr QRgb kWhite = 0xFFFFFFFF;
// The dots cover a tenth of the picture; the index range leaves out the last pixel, as it always has.
constexpr int kDots = static_cast<int>((CCreateValidateCode::kWidth * CCreateValidateCode::kHeight - 1) * 0.1);
constexpr unsigned kDotRange = CCreateValidateCode::kWidth * CCreateValidateCode::kHeight - 1;
constexpr int kTextX = 10;
// Font description ranges: height 15-19 and width 10-14 pixels, weight 0-600, a turn of 0-7.9 degrees.
constexpr int kBaseHeight = 15;
constexpr int kHeightSteps = 5;
constexpr int kBaseWidth = 10;
constexpr int kWidthSteps = 5;
constexpr int kWeightSteps = 7;
constexpr int kWeightUnit = 100;
constexpr unsigned kTurnTenths = 80;

unsigned millisecondClock()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<unsigned>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// A pixel of the drawing buffer by its index: the buffer holds the rows bottom-up.
QPoint bufferPixel(unsigned index)
{
    const int i = static_cast<int>(index);
    return {i % CCreateValidateCode::kWidth, CCreateValidateCode::kHeight - 1 - i / CCreateValidateCode::kWidth};
}

void putLe16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof bytes);
}

void putLe32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, sizeof bytes);
}

} // namespace

CCreateValidateCode::CCreateValidateCode(SeedSource seed)
    : m_seedSource(seed ? std::move(seed) : SeedSource(millisecondClock))
{
}

QString CCreateValidateCode::fileName()
{
    return QStringLiteral("captcha.bmp");
}

const QStringList& CCreateValidateCode::faceList()
{
    static const QStringList faces{
        QStringLiteral("Arial"),          QStringLiteral("Arial Narrow"),     QStringLiteral("Batang"),
        QStringLiteral("BatangChe"),      QStringLiteral("Book Antiqua"),     QStringLiteral("Bookman Old Style"),
        QStringLiteral("Dotum"),          QStringLiteral("Garamond"),         QStringLiteral("Gulim"),
        QStringLiteral("Kartika"),        QStringLiteral("Monotype Corsiva"), QStringLiteral("System"),
        QStringLiteral("方正姚体"),       QStringLiteral("仿宋_GB2312"),      QStringLiteral("黑体"),
        QStringLiteral("华文新魏"),       QStringLiteral("华文行楷"),         QStringLiteral("隶书"),
        QStringLiteral("楷体_GB2312"),    QStringLiteral("新宋体"),           QStringLiteral("幼圆"),
        QStringLiteral("Lucida Console"),
    };
    return faces;
}

void CCreateValidateCode::seed()
{
    m_random.seed(m_seedSource());
}

unsigned CCreateValidateCode::next()
{
    return static_cast<unsigned>(m_random());
}

void CCreateValidateCode::newCode()
{
    seed();
    m_code.clear();
    for (int i = 0; i < kLetters; ++i)
        m_code.append(QChar(u'a' + static_cast<char16_t>(next() % kAlphabet)));
    m_noise = next() % kNoiseModes == 0 ? Noise::WhiteDots : Noise::RandomColours;
}

QFont CCreateValidateCode::textFont()
{
    seed();
    // The draws keep their order: face, height, width, weight, turn.
    static const QStringList installed = QFontDatabase::families();
    const QString face =
        FontFace::installedFace(faceList().at(static_cast<int>(next() % faceList().size())), installed);
    const int height = kBaseHeight + static_cast<int>(next() % kHeightSteps);
    const int width = kBaseWidth + static_cast<int>(next() % kWidthSteps);
    const int weight = static_cast<int>(next() % kWeightSteps) * kWeightUnit;
    QFont font(face);
    // The height is the character cell's (ascent and descent); Qt sizes the em, which is smaller.
    font.setPixelSize(height);
    const qreal cell = QFontMetricsF(font).height();
    if (cell > height)
        font.setPixelSize(std::max(1, qRound(height * height / cell)));
    font.setItalic(true);
    // Weight 0 leaves the face's own, which is the normal one.
    font.setWeight(weight == 0 ? QFont::Normal : static_cast<QFont::Weight>(weight));
    // The width is the average character width; Qt reaches it by stretching the face.
    const qreal natural = QFontMetricsF(font).averageCharWidth();
    if (natural > 0)
        font.setStretch(
            std::clamp(qRound(width * 100 / natural), int(QFont::UltraCondensed), int(QFont::UltraExpanded)));
    m_turnTenths = static_cast<int>(next() % kTurnTenths);
    return font;
}

QImage CCreateValidateCode::draw()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::black);
    if (m_noise == Noise::RandomColours) {
        seed();
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const unsigned first = next() % kColourRange;
                const unsigned second = next() % kColourRange;
                image.setPixel(bufferPixel(static_cast<unsigned>(y * kWidth + x)), 0xFF000000U | (first & second));
            }
        }
    }
    const QFont font = textFont();
    if (m_noise == Noise::WhiteDots) {
        for (int i = 0; i < kDots; ++i)
            image.setPixel(bufferPixel(next() % kDotRange), kWhite);
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(QColor(kWhite));
    // The letters' ink starts at x = 10, is centred in the height and turns counter-clockwise about
    // its middle: lowercase letters leave the top of the character cell empty, and a turn about the
    // cell's corner would push the last letters out of the 24-pixel height.
    const QRectF ink = QFontMetricsF(font).tightBoundingRect(m_code);
    painter.translate(kTextX + ink.width() / 2, kHeight / 2.0);
    painter.rotate(-m_turnTenths / 10.0);
    painter.drawText(-ink.center(), m_code);
    painter.end();
    return image;
}

bool CCreateValidateCode::makeImageFile(const QString& path)
{
    m_image = draw();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bmpFile(m_image));
    return file.commit();
}

QByteArray CCreateValidateCode::bmpFile(const QImage& image)
{
    const int width = image.width();
    const int height = image.height();
    const int rowBytes = (kFileBitCount * width + 31) / 32 * 4;
    const quint32 imageSize = static_cast<quint32>(height * rowBytes);
    const quint32 offset = kFileHeaderSize + kInfoHeaderSize;
    QByteArray out;
    out.reserve(static_cast<qsizetype>(offset + imageSize));
    // File header: "BM", file size, two reserved words, offset of the pixels.
    out.append("BM", 2);
    putLe32(out, offset + imageSize);
    putLe16(out, 0);
    putLe16(out, 0);
    putLe32(out, offset);
    // Info header: its size, width, height (positive: rows bottom-up), planes, bit count, no
    // compression; image size, resolutions and palette counts stay 0.
    putLe32(out, kInfoHeaderSize);
    putLe32(out, static_cast<quint32>(width));
    putLe32(out, static_cast<quint32>(height));
    putLe16(out, 1);
    putLe16(out, kFileBitCount);
    for (int field = 0; field < 6; ++field)
        putLe32(out, 0);
    for (int y = height - 1; y >= 0; --y) {
        const qsizetype rowStart = out.size();
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = image.pixel(x, y);
            out.append(static_cast<char>(qBlue(pixel)));
            out.append(static_cast<char>(qGreen(pixel)));
            out.append(static_cast<char>(qRed(pixel)));
        }
        out.append(rowBytes - (out.size() - rowStart), '\0');
    }
    return out;
}
