#pragma once

#include <QString>

#include <optional>

// UTF-8 percent-encoding of one query value: every byte except ASCII letters, digits and "-._~" becomes
// "%" and two uppercase hexadecimal digits, so no value can carry a delimiter into the query. Digits,
// hexadecimal hashes and time stamps come out unchanged.
QString EscapeQueryValue(const QString& value);

// Builds one service request path: the path, then "?key=value" for the first key and "&key=value" for
// each further key in the order they are added. Every value is escaped.
class ServiceRequest
{
public:
    explicit ServiceRequest(const QString& path);

    // A request that carries the service token as its first key; std::nullopt when no login has given
    // a token yet (such a request is not sent and fails like a transport failure).
    static std::optional<ServiceRequest> withToken(const QString& path);

    // A key sent even with an empty value ("key=").
    ServiceRequest& always(const char* key, const QString& value);
    // A key sent only when its value is not empty.
    ServiceRequest& optional(const char* key, const QString& value);

    const QString& text() const { return m_text; }

private:
    QString m_text;
    bool m_hasQuery = false;
};
