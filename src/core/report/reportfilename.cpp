#include "core/report/reportfilename.h"

#include <QStringList>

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

// The words as one file name without extension that every usual file system keeps as given; empty when
// nothing of them is left.
QString safeBase(const QStringList& words)
{
    QStringList kept;
    for (const QString& word : words) {
        if (!word.trimmed().isEmpty()) {
            kept.append(word.trimmed());
        }
    }
    QString base = kept.join(QLatin1Char(' ')).simplified();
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
    return base;
}

} // namespace

QString suggested(const QString& subjectName, const QString& startTime, const QString& fallback)
{
    const QString base = safeBase({subjectName, startTime});
    return (base.isEmpty() ? fallback : base) + Extension;
}

QString forBatch(const QString& subjectName, const QString& startTime, const QString& dataFileName,
                 const QString& fallback)
{
    QString dataFile = dataFileName.trimmed();
    const qsizetype dot = dataFile.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) {
        dataFile.truncate(dot);
    }
    const QString base = safeBase({subjectName, startTime, dataFile});
    return (base.isEmpty() ? safeBase({fallback}) : base) + Extension;
}

QString numbered(const QString& name, int n)
{
    const QString base = name.endsWith(Extension, Qt::CaseInsensitive) ? name.chopped(Extension.size()) : name;
    return QStringLiteral("%1 (%2)").arg(base).arg(n) + Extension;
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
