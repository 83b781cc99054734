/*
 * Fills one expert report from the service. reportQuery asks /api/reportquery for the report's
 * data id and reads the first element of the reply's row array through the kDetails table. Numbers
 * become display text through the count, gender and variability formatters. Everything is read
 * into a copy, and the object is overwritten only when the reply's keys proved usable, so a failed
 * query leaves the previous figures in place.
 */
#include "core/data/reportinformation.h"

#include "core/common/log.h"
#include "core/common/uitext.h"
#include "core/service/serviceconfig.h"
#include "core/service/servicereply.h"

namespace {

// How a reply value becomes the text of its field; each kind picks one branch of the switch in
// reportQuery.
enum class Kind
{
    Text,
    Count,
    Gender,
    Variability
};

struct DetailKey
{
    const char* key;
    // A pointer to a QString member, so one loop can write any detail field of a
    // ReportInformation.
    QString ReportInformation::*field;
    Kind kind;
};

// The details in the order the reply is read; "string or null" keys are plain Text (null reads as
// empty), numbers are formatted "%d" (Count) or converted as noted.
constexpr DetailKey kDetails[] = {
    {"dn", &ReportInformation::fileName, Kind::Text},
    {"dst", &ReportInformation::startTime, Kind::Text},
    {"det", &ReportInformation::endTime, Kind::Text},
    {"rt", &ReportInformation::reportTime, Kind::Text},
    {"un", &ReportInformation::name, Kind::Text},
    {"ag", &ReportInformation::age, Kind::Count},
    {"ug", &ReportInformation::gender, Kind::Gender},
    {"ph", &ReportInformation::phone, Kind::Text},
    {"ec", &ReportInformation::deviceNumber, Kind::Text},
    {"eulc", &ReportInformation::eulc, Kind::Text},
    {"hbc", &ReportInformation::totalBeats, Kind::Count},
    {"hra", &ReportInformation::averageHeartRate, Kind::Count},
    {"hrm", &ReportInformation::maxHeartRate, Kind::Count},
    {"hrmt", &ReportInformation::maxHeartRateTime, Kind::Text},
    {"hrmi", &ReportInformation::minHeartRate, Kind::Count},
    {"hrmit", &ReportInformation::minHeartRateTime, Kind::Text},
    {"lpc", &ReportInformation::longPauses, Kind::Count},
    {"lpt", &ReportInformation::longPauseTime, Kind::Text},
    {"hrv", &ReportInformation::ventricularTotal, Kind::Count},
    {"vpb", &ReportInformation::ventricularSingle, Kind::Count},
    {"vb", &ReportInformation::ventricularBigeminy, Kind::Count},
    {"vt", &ReportInformation::ventricularTrigeminy, Kind::Count},
    {"vtc", &ReportInformation::ventricularTachycardia, Kind::Count},
    {"vc", &ReportInformation::ventricularCouplets, Kind::Count},
    {"hrsv", &ReportInformation::supraventricularTotal, Kind::Count},
    {"svpb", &ReportInformation::supraventricularSingle, Kind::Count},
    {"svb", &ReportInformation::supraventricularBigeminy, Kind::Count},
    {"svt", &ReportInformation::supraventricularTrigeminy, Kind::Count},
    {"svtc", &ReportInformation::supraventricularTachycardia, Kind::Count},
    {"svc", &ReportInformation::supraventricularCouplets, Kind::Count},
    {"sd", &ReportInformation::sdnn, Kind::Variability},
    {"sad", &ReportInformation::sdann, Kind::Variability},
    {"sdi", &ReportInformation::sdnnIndex, Kind::Variability},
    {"rms", &ReportInformation::rmssd, Kind::Variability},
    {"p50", &ReportInformation::pnn50, Kind::Variability},
    {"hf", &ReportInformation::hf, Kind::Variability},
    {"lf", &ReportInformation::lf, Kind::Variability},
    {"vlf", &ReportInformation::vlf, Kind::Variability},
    {"ea", &ReportInformation::assessment, Kind::Text},
    {"hg", &ReportInformation::guidance, Kind::Text},
    {"si", &ReportInformation::signature, Kind::Text},
};

} // namespace

QString ReportInformation::variabilityText(int hundredths)
{
    // Zero stands for a missing figure and shows as a dash; any other value is in hundredths, so
    // 4523 shows as "45.23".
    if (hundredths == 0) {
        return QStringLiteral("-");
    }
    return QString::asprintf("%.2f", hundredths / 100.0);
}

QString ReportInformation::genderText(int code)
{
    // Codes 1 and 2 pick the two gender texts; any other code, 0 included, leaves the field empty.
    switch (code) {
    case 1:
        return UiText::text(2500);
    case 2:
        return UiText::text(2501);
    default:
        return {};
    }
}

QString ReportInformation::stateText(int state)
{
    // Only report states 5, 6 and 7 have a text; any other state shows nothing.
    switch (state) {
    case 5:
        return UiText::text(2508);
    case 6:
        return UiText::text(2509);
    case 7:
        return UiText::text(2517);
    default:
        return {};
    }
}

int ReportInformation::reportQuery(QString& message, const WorkDeadline* deadline)
{
    MLOG_INFO(QStringLiteral("查询监测报告通讯"));
    std::optional<ServiceRequest> request = ServiceRequest::withToken(QStringLiteral("/api/reportquery"));
    if (request) {
        // The report is looked up by the data id this object already holds.
        request->always("ds", dataId);
    }
    const ServiceReply reply = ServiceReply::fetch(request, deadline);
    if (!reply.succeeded(QStringLiteral("用户信息查询通讯失败"), QStringLiteral("用户信息查询失败[%1]"), 0, 0,
                         message)) {
        return 0;
    }
    // An empty list reads as an element of nulls: every figure empty or 0.
    const ReplyObject root = reply.root();
    const bool present = root.arraySize("vl") > 0;
    const ReplyObject figures = root.element("vl", present ? 0 : -1);
    // Fields outside the table, such as dataId, carry over from the current object into the copy.
    ReportInformation read = *this;
    for (const DetailKey& detail : kDetails) {
        switch (detail.kind) {
        case Kind::Text:
            read.*detail.field = figures.string(detail.key);
            break;
        case Kind::Count:
            read.*detail.field = QString::number(figures.number(detail.key));
            break;
        case Kind::Gender:
            read.*detail.field = genderText(figures.number(detail.key));
            break;
        case Kind::Variability:
            read.*detail.field = variabilityText(figures.number(detail.key));
            break;
        }
    }
    read.duration = figures.decimalText("dct", present);
    // A reply without hl takes the hotline from the service configuration.
    read.hotline = figures.optionalString("hl").value_or(ServiceConfig::instance().values().hotline);
    // Checked only after every key was read; when it fails, *this keeps its previous values.
    if (!reply.keysUsable(message)) {
        return 0;
    }
    *this = read;
    return 1;
}
