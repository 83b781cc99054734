#pragma once

#include "render/report/reportdocument.h"

#include <QString>

#include <optional>

class WorkDeadline;

// A report's figures and strip pages fetched from the service as one step, as the report dialog and
// the batch export need them: both round trips share the deadline.
namespace ReportFetch {

struct Fetched
{
    std::optional<ReportDocument> document;
    QString failure; // the user text of why not, when there is no document and the wait was not cancelled
};

// Runs on a worker: the figures (reportQuery) and then the strip pages; a refusal without the service's
// own words, a failed transfer or strip pages that cannot be decoded each give words of their own.
Fetched fetch(const ReportInformation& report, const WorkDeadline& deadline);

} // namespace ReportFetch
