/*
 * Builds request paths by appending escaped key=value pairs to one string, with a flag that tells
 * whether the query has begun; withToken starts such a request from the shared service token.
 */
#include "core/service/servicerequest.h"

#include "core/service/servicetoken.h"

QString EscapeQueryValue(const QString& value)
{
    return QString::fromLatin1(value.toUtf8().toPercentEncoding());
}

ServiceRequest::ServiceRequest(const QString& path)
    : m_text(path)
{
}

std::optional<ServiceRequest> ServiceRequest::withToken(const QString& path)
{
    const QString token = ServiceToken::instance().value();
    if (token.isEmpty()) {
        return std::nullopt;
    }
    ServiceRequest request(path);
    request.always("tk", token);
    return request;
}

ServiceRequest& ServiceRequest::always(const char* key, const QString& value)
{
    // The flag picks the separator: on "/p", always("a","1") then always("b","x y") gives
    // "/p?a=1&b=x%20y".
    m_text += m_hasQuery ? QLatin1Char('&') : QLatin1Char('?');
    m_hasQuery = true;
    m_text += QLatin1String(key) + QLatin1Char('=') + EscapeQueryValue(value);
    return *this;
}

ServiceRequest& ServiceRequest::optional(const char* key, const QString& value)
{
    if (!value.isEmpty()) {
        always(key, value);
    }
    return *this;
}
