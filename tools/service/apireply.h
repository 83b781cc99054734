#pragma once

#include "httpserver.h"

#include <QJsonDocument>
#include <QJsonObject>

// Reply bodies of the service: a JSON object with "en" (0 = success) and, on failure, "msg".
namespace ApiReply {

inline HttpResponse ok(QJsonObject fields = {})
{
    fields.insert(QStringLiteral("en"), 0);
    return {200, QJsonDocument(fields).toJson(QJsonDocument::Compact)};
}

inline HttpResponse fail(int en, const QString& msg)
{
    const QJsonObject body{{QStringLiteral("en"), en}, {QStringLiteral("msg"), msg}};
    return {200, QJsonDocument(body).toJson(QJsonDocument::Compact)};
}

// Codes beyond the operation-specific 1 and 2.
constexpr int kBadToken = 3;
constexpr int kBadRequest = 4;
constexpr int kStoreError = 5;

inline HttpResponse badToken()
{
    return fail(kBadToken, QStringLiteral("token invalid"));
}
inline HttpResponse storeError()
{
    return fail(kStoreError, QStringLiteral("storage error"));
}

} // namespace ApiReply
