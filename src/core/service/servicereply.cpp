#include "core/service/servicereply.h"

#include "core/common/lenientint.h"
#include "core/common/log.h"
#include "core/common/uitext.h"
#include "core/service/apiconnect.h"
#include "core/service/serviceconfig.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr int kServerError = 4000;
// Replies are flat objects with one level of rows; anything nested deeper is not a reply of the service.
constexpr int kNestingLimit = 16;
// A page holds 14 rows and a report one; far more elements than that is not a reply of the service.
constexpr Json::ArrayIndex kArrayLimit = 10000;

bool isNumber(const Json::Value& value)
{
    return value.isIntegral() || value.isDouble() || value.isBool();
}

int toInt(const Json::Value& value)
{
    if (value.isBool()) {
        return value.asBool() ? 1 : 0;
    }
    if (value.isInt()) {
        return value.asInt();
    }
    // Reals are truncated; values outside the 32-bit range are clamped rather than overflowing.
    const double real = std::trunc(value.asDouble());
    if (std::isnan(real)) {
        return 0;
    }
    return static_cast<int>(
        std::clamp(real, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

} // namespace

ReplyObject::ReplyObject(const Json::Value* value, bool* typeError)
    : m_value(value)
    , m_typeError(typeError)
{
}

void ReplyObject::typeMismatch() const
{
    *m_typeError = true;
}

const Json::Value* ReplyObject::member(const char* key) const
{
    if (m_value == nullptr || !m_value->isObject()) {
        return nullptr;
    }
    const Json::Value* found = m_value->find(key, key + std::strlen(key));
    return found == nullptr || found->isNull() ? nullptr : found;
}

QString ReplyObject::string(const char* key) const
{
    return optionalString(key).value_or(QString());
}

std::optional<QString> ReplyObject::optionalString(const char* key) const
{
    const Json::Value* value = member(key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->isString()) {
        typeMismatch();
        return std::nullopt;
    }
    return QString::fromStdString(value->asString());
}

int ReplyObject::number(const char* key) const
{
    const Json::Value* value = member(key);
    if (value == nullptr) {
        return 0;
    }
    if (!isNumber(*value)) {
        typeMismatch();
        return 0;
    }
    return toInt(*value);
}

int ReplyObject::decimalText(const char* key, bool required) const
{
    const Json::Value* value = member(key);
    if (value == nullptr) {
        if (required) {
            typeMismatch();
        }
        return 0;
    }
    if (!value->isString()) {
        typeMismatch();
        return 0;
    }
    return LenientToInt(QString::fromStdString(value->asString()));
}

qsizetype ReplyObject::arraySize(const char* key) const
{
    const Json::Value* value = member(key);
    if (value == nullptr) {
        return 0;
    }
    if (!value->isArray() || value->size() > kArrayLimit) {
        typeMismatch();
        return 0;
    }
    return static_cast<qsizetype>(value->size());
}

ReplyObject ReplyObject::element(const char* arrayKey, qsizetype index) const
{
    const Json::Value* array = member(arrayKey);
    if (array == nullptr || !array->isArray() || index < 0 || index >= static_cast<qsizetype>(array->size())) {
        return ReplyObject(nullptr, m_typeError);
    }
    const Json::Value& item = (*array)[static_cast<Json::ArrayIndex>(index)];
    if (!item.isObject()) {
        typeMismatch();
        return ReplyObject(nullptr, m_typeError);
    }
    return ReplyObject(&item, m_typeError);
}

ServiceReply::ServiceReply(Outcome outcome, TransportFailure failure)
    : m_outcome(outcome)
    , m_transportFailure(failure)
    , m_typeError(std::make_unique<bool>(false))
{
}

ServiceReply::ServiceReply(ServiceReply&& other) noexcept = default;
ServiceReply::~ServiceReply() = default;

ServiceReply ServiceReply::fetch(const std::optional<ServiceRequest>& request, const WorkDeadline* deadline)
{
    if (!request) {
        // Without a login the service would refuse the request: that is its side's failure.
        return ServiceReply(Outcome::TransportFailed, TransportFailure::ServiceError);
    }
    QString body;
    TransportFailure failure = TransportFailure::None;
    if (ApiConnect(request->text(), body, &failure, deadline) != 1) {
        return ServiceReply(Outcome::TransportFailed, failure);
    }
    return decode(body);
}

ServiceReply ServiceReply::decode(const QString& body)
{
    Json::CharReaderBuilder builder;
    builder.settings_["stackLimit"] = kNestingLimit;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    const QByteArray bytes = body.toUtf8();
    auto root = std::make_unique<Json::Value>();
    bool parsed = false;
    try {
        parsed = reader->parse(bytes.constData(), bytes.constData() + bytes.size(), root.get(), nullptr);
    } catch (const std::exception&) {
        // The reader throws when the nesting limit is passed.
        parsed = false;
    }
    if (!parsed || !root->isObject()) {
        return ServiceReply(Outcome::NotJson);
    }
    ServiceReply reply(Outcome::Decoded);
    reply.m_root = std::move(root);
    const ReplyObject envelope = reply.root();
    reply.m_en = envelope.number("en");
    reply.m_msg = envelope.string("msg");
    if (*reply.m_typeError) {
        return ServiceReply(Outcome::NotJson);
    }
    return reply;
}

ReplyObject ServiceReply::root() const
{
    return ReplyObject(m_root.get(), m_typeError.get());
}

bool ServiceReply::usable(const QString& transportLog, QString& message) const
{
    switch (m_outcome) {
    case Outcome::TransportFailed: {
        MLOG_DEBUG(transportLog);
        const ServiceConfig::Values config = ServiceConfig::instance().values();
        message = TransportFailureText(m_transportFailure, config.host, config.httpPort());
        return false;
    }
    case Outcome::NotJson:
        MLOG_DEBUG(QStringLiteral("json解析出错"));
        message = UiText::text(kServerError);
        return false;
    case Outcome::Decoded:
        break;
    }
    return true;
}

bool ServiceReply::keysUsable(QString& message) const
{
    if (*m_typeError) {
        MLOG_DEBUG(QStringLiteral("json解析出错"));
        message = UiText::text(kServerError);
        return false;
    }
    return true;
}

bool ServiceReply::succeeded(const QString& transportLog, const QString& refusedLog, int idForEn1, int idForEn2,
                             QString& message) const
{
    if (!usable(transportLog, message)) {
        return false;
    }
    if (m_en != 0) {
        message = refusalMessage(idForEn1, idForEn2);
        MLOG_DEBUG(refusedLog.arg(m_msg));
        return false;
    }
    return true;
}

QString ServiceReply::refusalMessage(int idForEn1, int idForEn2) const
{
    if (m_en == 1 && idForEn1 != 0) {
        return UiText::text(idForEn1);
    }
    if (m_en == 2 && idForEn2 != 0) {
        return UiText::text(idForEn2);
    }
    return m_msg;
}
