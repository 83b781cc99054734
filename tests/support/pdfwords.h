#pragma once

#include <QList>
#include <QString>

// The words of a PDF file as poppler's pdftotext finds them, with their boxes in millimetres from the
// sheet's top-left corner.
struct PdfWord
{
    QString text;
    double xMin;
    double yMin;
    double xMax;
    double yMax;
    int page; // from 0
};

namespace PdfWords {

// True when pdftotext (poppler-utils, installed by scripts/setup) is on the path.
bool available();
QList<PdfWord> of(const QString& pdf);

} // namespace PdfWords
