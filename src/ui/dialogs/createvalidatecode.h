#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <random>

class QFont;

// The registration captcha: four lowercase letters drawn white, italic and slightly turned, in a
// randomly chosen face, on a black picture sprinkled with white dots or on random colours, written as
// a 24-bit BMP file. Every step seeds the generator again from the seed source (a millisecond clock),
// so two captchas made within one millisecond are the same.
class CCreateValidateCode
{
public:
    static constexpr int kWidth = 100;
    static constexpr int kHeight = 24;
    static constexpr int kLetters = 4;
    // Every display here has more than 8 bits per pixel, which the file gets as 24.
    static constexpr int kFileBitCount = 24;
    static constexpr int kFileHeaderSize = 14;
    static constexpr int kInfoHeaderSize = 40;

    enum class Noise : int
    {
        WhiteDots = 0,
        RandomColours = 1
    };

    using SeedSource = std::function<unsigned()>;

    // Seeds from the millisecond clock unless a source is given (tests).
    explicit CCreateValidateCode(SeedSource seed = {});

    // A new text and noise mode.
    void newCode();
    // Draws the current text and writes the picture to `path`, replacing a file there; false when the
    // file could not be written.
    bool makeImageFile(const QString& path);
    QString code() const { return m_code; }
    Noise noise() const { return m_noise; }
    // The picture last drawn.
    const QImage& image() const { return m_image; }

    // The file's name in the program directory.
    static QString fileName();
    // The faces the text is drawn in, as named on the system the captcha was designed for.
    static const QStringList& faceList();
    // An RGB32 picture as a bottom-up 24-bit BMP file.
    static QByteArray bmpFile(const QImage& image);

private:
    void seed();
    unsigned next();
    QImage draw();
    QFont textFont();

    SeedSource m_seedSource;
    std::minstd_rand m_random;
    QString m_code;
    Noise m_noise = Noise::WhiteDots;
    // The text's turn of the last drawing, tenths of a degree counter-clockwise.
    int m_turnTenths = 0;
    QImage m_image;
};
