#include "core/report/reportfilename.h"

namespace ReportFileName {

namespace {

const QString Extension = QStringLiteral(".pdf");
// File names are at most 255 bytes on the usual file systems; the extension and a "-2" that a
// file manager may add must still fit.
constexpr int MaxBaseBytes = 200;

bool refused(QChar c)
{
    return c.category() == QChar::Other_Control || QStringLiteral("\\/:*?\"<>|").contains(c);
}

} // namespace

QString suggested(const QString& subjectName, const QString& startTime, const QString& fallback)
{
    QString base = (subjectName.trimmed() + QLatin1Char(' ') + startTime.trimmed()).simplified();
    for (QChar& c : base) {
        if (refused(c)) {
            c = QLatin1Char('-');
        }
    }
    // A leading dot would hide the file; trailing dots and blanks are dropped by some systems.
    while (!base.isEmpty() && (base.front() == QLatin1Char('.') || base.front() == QLatin1Char(' '))) {
        base.remove(0, 1);
    }
    while (base.toUtf8().size() > MaxBaseBytes) {
        base.chop(base.size() > 1 && base.at(base.size() - 1).isLowSurrogate() ? 2 : 1);
    }
    while (!base.isEmpty() && (base.back() == QLatin1Char('.') || base.back() == QLatin1Char(' '))) {
        base.chop(1);
    }
    return (base.isEmpty() ? fallback : base) + Extension;
}

QString withPdfExtension(const QString& path)
{
    return withExtension(path, Extension);
}

QString withExtension(const QString& path, const QString& extension)
{
    return path.endsWith(extension, Qt::CaseInsensitive) ? path : path + extension;
}

} // namespace ReportFileName
