/*
 * Turns one service exchange into a ServiceReply: fetch sends the request through ApiConnect and
 * hands the body to decode, which parses it with a nesting limit, requires an object and reads the
 * en and msg envelope keys. ReplyObject views are light handles over the parsed tree that share
 * one ReplyKeyProblem owned by the reply, so the first wrong-typed key read anywhere marks the
 * whole reply. Callers read keys through root(), then check keysUsable, while usable and succeeded
 * turn the outcome and en into a logged user message.
 */
#include "core/service/servicereply.h"

#include "core/common/lenientint.h"
#include "core/common/log.h"
#include "core/common/uitext.h"
#include "core/service/apiconnect.h"
#include "core/service/replyproblem.h"
#include "core/service/serviceconfig.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The user-text id shown for any reply the program cannot use, whether unparsable or holding a
// wrong-typed key.
constexpr int kServerError = 4000;
// Replies are flat objects with one level of rows; anything nested deeper is not a reply of the service.
constexpr int kNestingLimit = 16;
// A page holds 14 rows and a report one; far more elements than that is not a reply of the service.
constexpr Json::ArrayIndex kArrayLimit = 10000;

const char* jsonKind(const Json::Value& value)
{
    switch (value.type()) {
    case Json::nullValue:
        return "null";
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
        return "a number";
    case Json::stringValue:
        return "a string";
    case Json::booleanValue:
        return "a boolean";
    case Json::arrayValue:
        return "an array";
    case Json::objectValue:
        return "an object";
    }
    return "unknown";
}

bool isNumber(const Json::Value& value)
{
    return value.isIntegral() || value.isDouble() || value.isBool();
}

// Example: 3.9 gives 3, -2.5 gives -2, 1e12 clamps to 2147483647, and NaN gives 0.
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

ReplyObject::ReplyObject(const Json::Value* value, ReplyKeyProblem* problem, QString where)
    : m_value(value)
    , m_problem(problem)
    , m_where(std::move(where))
{
}

// Only the first mismatch of a reply is kept, so the text names the earliest bad key read; m_where
// prefixes it, giving for example vl[3].das.
void ReplyObject::typeMismatch(const char* key, const Json::Value* value, const char* expected) const
{
    if (m_problem->found) {
        return;
    }
    m_problem->found = true;
    m_problem->text = QStringLiteral("%1%2 is %3, not %4")
                          .arg(m_where, QLatin1String(key), QLatin1String(value ? jsonKind(*value) : "missing"),
                               QLatin1String(expected));
}

const Json::Value* ReplyObject::member(const char* key) const
{
    // A view built for a missing or non-object element has a null value, so every read through it
    // finds nothing and yields the defaults.
    if (m_value == nullptr || !m_value->isObject()) {
        return nullptr;
    }
    const Json::Value* found = m_value->find(key, key + std::strlen(key));
    // A JSON null is treated exactly like an absent key, so null never counts as a type mismatch.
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
        typeMismatch(key, value, "a string");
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
        typeMismatch(key, value, "a number");
        return 0;
    }
    return toInt(*value);
}

// Missing counts as a mismatch only when required; a present value that is not a string always
// does, even a JSON number.
int ReplyObject::decimalText(const char* key, bool required) const
{
    const Json::Value* value = member(key);
    if (value == nullptr) {
        if (required) {
            typeMismatch(key, nullptr, "a string of digits");
        }
        return 0;
    }
    if (!value->isString()) {
        typeMismatch(key, value, "a string of digits");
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
    if (!value->isArray()) {
        typeMismatch(key, value, "an array");
        return 0;
    }
    // An oversized array is recorded as a mismatch and reads as empty, so callers never loop over
    // more than 10000 elements.
    if (value->size() > kArrayLimit) {
        typeMismatch(key, value, "an array of at most 10000 elements");
        return 0;
    }
    return static_cast<qsizetype>(value->size());
}

ReplyObject ReplyObject::element(const char* arrayKey, qsizetype index) const
{
    const Json::Value* array = member(arrayKey);
    const QString where = QStringLiteral("%1%2[%3].").arg(m_where, QLatin1String(arrayKey)).arg(index);
    // A missing array or an out-of-range index yields a null view without recording anything; only
    // a present element that is not an object is a mismatch.
    if (array == nullptr || !array->isArray() || index < 0 || index >= static_cast<qsizetype>(array->size())) {
        return ReplyObject(nullptr, m_problem, where);
    }
    const Json::Value& item = (*array)[static_cast<Json::ArrayIndex>(index)];
    if (!item.isObject()) {
        // The key passed is arrayKey[index] without a trailing dot, so the text reads like vl[3]
        // is a string, not an object.
        const QByteArray element = QStringLiteral("%1[%2]").arg(QLatin1String(arrayKey)).arg(index).toLatin1();
        typeMismatch(element.constData(), &item, "an object");
        return ReplyObject(nullptr, m_problem, where);
    }
    return ReplyObject(&item, m_problem, where);
}

ServiceReply::ServiceReply(Outcome outcome, TransportFailure failure)
    : m_outcome(outcome)
    , m_transportFailure(failure)
    , m_keyProblem(std::make_unique<ReplyKeyProblem>())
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
    // Only the part before '?' is kept, the same part ApiConnect names in its own problem texts.
    const QString path = request->text().section(QLatin1Char('?'), 0, 0);
    if (ApiConnect(request->text(), body, &failure, deadline) != 1) {
        ServiceReply failed(Outcome::TransportFailed, failure);
        failed.m_path = path;
        return failed;
    }
    ServiceReply reply = decode(body);
    reply.m_path = path;
    return reply;
}

ServiceReply ServiceReply::decode(const QString& body)
{
    Json::CharReaderBuilder builder;
    // Caps the reader's nesting depth so deeply nested input ends the parse instead of recursing
    // further.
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
        ServiceReply unusable(Outcome::NotJson);
        // Example: the 5-byte body abcde gives "5 bytes that are not JSON", and [1] gives "JSON
        // that is an array, not an object"; the count is of UTF-8 bytes.
        unusable.m_notJson = !parsed
                                 ? QStringLiteral("%1 bytes that are not JSON").arg(bytes.size())
                                 : QStringLiteral("JSON that is %1, not an object").arg(QLatin1String(jsonKind(*root)));
        return unusable;
    }
    ServiceReply reply(Outcome::Decoded);
    reply.m_root = std::move(root);
    // en and msg are read through the same problem-tracking view, so a wrong type there, such as
    // en as a string, turns the reply into NotJson below.
    const ReplyObject envelope = reply.root();
    reply.m_en = envelope.number("en");
    reply.m_msg = envelope.string("msg");
    if (reply.m_keyProblem->found) {
        ServiceReply unusable(Outcome::NotJson);
        unusable.m_notJson = reply.m_keyProblem->text;
        return unusable;
    }
    return reply;
}

ReplyObject ServiceReply::root() const
{
    // Each call makes a fresh view over the same tree and the shared problem record; a NotJson
    // reply gives a view over a null tree.
    return ReplyObject(m_root.get(), m_keyProblem.get());
}

void ServiceReply::noteSilentRefusal(const QString& message) const
{
    // Only a refusal that would show the user nothing is recorded; a refusal with text is left to
    // the caller's own log.
    if (message.isEmpty()) {
        recordProblem(QStringLiteral("the request was refused with code %1 and no message").arg(m_en));
    }
}

void ServiceReply::recordProblem(const QString& what) const
{
    ReplyProblem::record(
        QStringLiteral("the reply to %1: %2").arg(m_path.isEmpty() ? QStringLiteral("a request") : m_path, what));
}

// A decoded reply passes without touching message; the transport case reads the current host and
// port so the text names where the program tried to connect.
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
        recordProblem(m_notJson);
        message = UiText::text(kServerError);
        return false;
    case Outcome::Decoded:
        break;
    }
    return true;
}

bool ServiceReply::keysUsable(QString& message) const
{
    if (m_keyProblem->found) {
        MLOG_DEBUG(QStringLiteral("json解析出错"));
        recordProblem(m_keyProblem->text);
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
    // en 0 is success and any other code, negatives included, is a refusal; usable has already
    // logged and set message for the other outcomes.
    if (m_en != 0) {
        message = refusalMessage(idForEn1, idForEn2);
        MLOG_DEBUG(refusedLog.arg(m_msg));
        noteSilentRefusal(message);
        return false;
    }
    return true;
}

QString ServiceReply::refusalMessage(int idForEn1, int idForEn2) const
{
    // Example: en 1 with idForEn1 57 gives string 57; en 2 with idForEn2 0, or en 3, falls back to
    // the service's msg.
    if (m_en == 1 && idForEn1 != 0) {
        return UiText::text(idForEn1);
    }
    if (m_en == 2 && idForEn2 != 0) {
        return UiText::text(idForEn2);
    }
    return m_msg;
}
