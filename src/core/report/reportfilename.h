#pragma once

#include <QString>

// The file a report is exported to.
namespace ReportFileName {

// The name offered for a report's PDF: the subject's name and the recording's start, e.g.
// "陈梅 2026-12-10 09-00-00.pdf". Characters that a file system refuses or reads as a folder or a
// pattern (\ / : * ? " < > | and control characters) become "-", so the name stays one file in the
// folder chosen on every system the file may be copied to; fallback is the name when both are empty.
QString suggested(const QString& subjectName, const QString& startTime, const QString& fallback);

// The name of a report saved with others into one folder: as suggested(), with the recording's data
// file name (without its extension) after the start, so that two recordings of one subject that start
// in the same second still get names of their own, e.g. "陈梅 2026-12-10 09-00-00 20261210090000_01.pdf".
QString forBatch(const QString& subjectName, const QString& startTime, const QString& dataFileName,
                 const QString& fallback);

// The n-th alternative of a name that is taken (n from 2): "NAME (n).pdf".
QString numbered(const QString& name, int n);

// The path with ".pdf" added unless it already ends so (in any case): a name typed without the
// extension still gives a file that opens as a PDF.
QString withPdfExtension(const QString& path);
// The same for any extension given with its dot (".png").
QString withExtension(const QString& path, const QString& extension);

} // namespace ReportFileName
