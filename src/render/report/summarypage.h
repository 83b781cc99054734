#pragma once

#include "render/report/reportcanvas.h"

#include <QString>

class QPainter;
struct ReportInformation;
struct ReportPageOptions;

// The first page of a report document: titles, the figures in rounded boxes, the physician's
// assessment and health guidance, the footer and the signature.
namespace SummaryPage {

// Paints the page onto the painter's whole device in the given coordinate set. False when the report's
// signature cannot be decoded: everything above the signature has been painted then, and nothing after.
bool paint(QPainter& painter, ReportCanvas::Units units, const ReportInformation& report,
           const ReportPageOptions& options);

// The end time (and the duration) are printed only when the switch is on and the end time's first
// four characters sort below "2030".
bool showsEndTime(const QString& endTime, bool switchedOn);

} // namespace SummaryPage
