#pragma once

#include <QString>

class ReportDocument;

// A report document as an A4 PDF file.
namespace ReportPdf {

// Writes every page to path. The file is made beside its place (PartFile) and renamed there once
// complete: a page that fails or a full disk leaves no truncated report, and a file it was to replace
// stays as it was. False when the file could not be written or a page not painted.
bool write(const ReportDocument& document, const QString& title, const QString& path);

} // namespace ReportPdf
