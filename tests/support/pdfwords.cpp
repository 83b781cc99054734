#include "support/pdfwords.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

namespace PdfWords {

namespace {

// An inch is 72 points and 25.4 mm, so 72 pt becomes 25.4 mm.
constexpr double MillimetresPerPoint = 25.4 / 72;

} // namespace

bool available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

QList<PdfWord> of(const QString& pdf)
{
    QProcess bbox;
    bbox.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // Waits up to 60 s; whatever output has arrived by then is parsed, which may be none if
    // pdftotext failed or ran long.
    bbox.waitForFinished(60000);
    const QString html = QString::fromUtf8(bbox.readAllStandardOutput());
    static const QRegularExpression pageTag(QStringLiteral("<page "));
    static const QRegularExpression wordTag(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<PdfWord> words;
    // Splitting on the page tag leaves the text before the first page at index 0, so pages are
    // read from 1 and each word gets the zero-based page p - 1.
    const QStringList pages = html.split(pageTag);
    for (int p = 1; p < pages.size(); ++p) {
        auto it = wordTag.globalMatch(pages.at(p));
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            // Capture 5 is the word text; captures 1 to 4 are xMin, yMin, xMax and yMax in points,
            // each converted to millimetres.
            words.append({m.captured(5), m.captured(1).toDouble() * MillimetresPerPoint,
                          m.captured(2).toDouble() * MillimetresPerPoint,
                          m.captured(3).toDouble() * MillimetresPerPoint,
                          m.captured(4).toDouble() * MillimetresPerPoint, p - 1});
        }
    }
    return words;
}

} // namespace PdfWords
