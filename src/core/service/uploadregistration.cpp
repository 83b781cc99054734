/*
 * Sends the registration request with the recording's details and the service token, then checks
 * the reply in stages: transport, general usability, the service's en code, key usability, and
 * last the presence of a data identifier. Only a reply that passes every stage sets dataId and
 * returns 1.
 */
#include "core/service/uploadregistration.h"

#include "core/common/log.h"
#include "core/common/uitext.h"
#include "core/service/servicereply.h"

#include <QDateTime>

namespace {

constexpr int kServerError = 4000;

QString wireTime(qint64 seconds)
{
    // Local time as fourteen digits, year first; det is start plus duration, so a duration of 3600
    // gives an end one hour after the start.
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyyMMddHHmmss"));
}

} // namespace

int UploadRegistration::Register(QString& dataId, QString& message, TransportFailure* failure) const
{
    MLOG_INFO(QStringLiteral("用户上传数据通讯"));
    std::optional<ServiceRequest> request = ServiceRequest::withToken(QStringLiteral("/api/datahashidnew"));
    if (request) {
        request->always("dt", QStringLiteral("1"))
            .always("ec", deviceNumber)
            .always("dn", fileName)
            .always("ds", QString::number(size))
            .always("dst", wireTime(startSeconds))
            .always("det", wireTime(startSeconds + durationSeconds))
            .optional("un", name)
            .optional("ic", idCard)
            .optional("ua", age)
            .optional("ct", region)
            .optional("ph", phone)
            .optional("ctp", serviceType)
            .optional("ug", gender)
            .optional("ii", remarks);
    }
    const ServiceReply reply = ServiceReply::fetch(request);
    // Set before the outcome is judged, so the caller gets the reply's failure on every path,
    // success included.
    if (failure != nullptr) {
        *failure = reply.transportFailure();
    }
    if (reply.outcome() == ServiceReply::Outcome::TransportFailed) {
        MLOG_DEBUG(QStringLiteral("采集文件信息上传失败！"));
        message = QStringLiteral("采集文件信息上传失败");
        return 0;
    }
    if (!reply.usable(QString(), message)) {
        return 0;
    }
    // en 2: the service knew the recording already; its identifier lets the upload resume.
    if (reply.en() != 0 && reply.en() != 2) {
        MLOG_DEBUG(QStringLiteral("用户信息修改失败[%1]").arg(reply.msg()));
        message = reply.refusalMessage(4027, 0);
        reply.noteSilentRefusal(message);
        return 0;
    }
    // Read before keysUsable is checked; an empty identifier is reported only after the keys pass.
    const QString identifier = reply.root().string("ds");
    if (!reply.keysUsable(message)) {
        return 0;
    }
    // Every transfer request names the recording by this identifier; without one there is nothing to
    // upload to.
    if (identifier.isEmpty()) {
        MLOG_DEBUG(QStringLiteral("采集文件信息上传失败，数据标识为空"));
        reply.recordProblem(QStringLiteral("ds is empty: no data identifier to upload to"));
        // The same string id that the transport failure texts use for ServiceError.
        message = UiText::text(kServerError);
        return 0;
    }
    dataId = identifier;
    return 1;
}
