/*
 * Fetches a report's figures and then its strip pages under one shared deadline. The first step
 * that fails becomes user text. On success the result holds a ReportDocument built with the
 * options of the current settings.
 */
#include "render/report/reportfetch.h"

#include "core/common/appsettings.h"
#include "core/common/lenientint.h"
#include "core/common/uitext.h"
#include "core/common/workdeadline.h"
#include "core/service/serviceconfig.h"

namespace {

constexpr int kServerError = 4000;

} // namespace

namespace ReportFetch {

Fetched fetch(const ReportInformation& report, const WorkDeadline& deadline)
{
    Fetched fetched;
    // The query works on a copy because the report arrives const; the copy's dataId then names the
    // strips to fetch.
    ReportInformation filled = report;
    QString message;
    // Any result other than 1 counts as a refusal.
    if (filled.reportQuery(message, &deadline) != 1) {
        // A refusal without the service's own words still needs words.
        fetched.failure = message.isEmpty() ? UiText::text(kServerError) : message;
        return fetched;
    }
    TransportFailure why = TransportFailure::None;
    std::optional<QList<QByteArray>> strips = ReportDocument::fetchStrips(filled.dataId, &deadline, &why);
    if (!strips) {
        fetched.failure = TransportFailureText(why, ServiceConfig::instance().values().host,
                                               LenientToInt(AppSettings::instance().tcpPort()));
        return fetched;
    }
    fetched.document.emplace(std::move(filled), ReportPageOptions::fromSettings(), std::move(*strips));
    return fetched;
}

} // namespace ReportFetch
