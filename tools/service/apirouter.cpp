/*
 * Dispatches each request by exact path to AccountApi or DataApi, which share the one store.
 * Register, login and recorder lookup run without a token; every other path needs a known token,
 * and an lc sent with it must be the token's account number in decimal.
 */
#include "apirouter.h"

#include "apireply.h"

ApiRouter::ApiRouter(ServiceStore& store)
    : m_store(store)
    , m_accounts(store)
    , m_data(store)
{
}

HttpResponse ApiRouter::handle(const HttpRequest& request)
{
    const QString& path = request.path;
    if (path == QLatin1String("/api/userregister")) {
        return m_accounts.userRegister(request);
    }
    if (path == QLatin1String("/api/userlogin")) {
        return m_accounts.userLogin(request);
    }
    if (path == QLatin1String("/api/equipmentquery")) {
        return m_accounts.equipmentQuery(request);
    }
    const std::optional<qint64> account = m_store.accountForToken(request.value(QStringLiteral("tk")));
    const QString userNumber = request.value(QStringLiteral("lc"));
    // A failing check on a path outside /api/ answers 404 with code 4, as an unknown path would;
    // under /api/ it gives the bad-token reply.
    if (!account || (!userNumber.isEmpty() && userNumber != QString::number(*account))) {
        if (!path.startsWith(QLatin1String("/api/"))) {
            return {404, QByteArrayLiteral("{\"en\":4,\"msg\":\"not found\"}")};
        }
        return ApiReply::badToken();
    }
    if (path == QLatin1String("/api/userquery")) {
        return m_accounts.userQuery(request, *account);
    }
    if (path == QLatin1String("/api/passwordmodify")) {
        return m_accounts.passwordModify(request, *account);
    }
    if (path == QLatin1String("/api/usermodify")) {
        return m_accounts.userModify(request, *account);
    }
    if (path == QLatin1String("/api/taskquery")) {
        return m_accounts.taskQuery(*account);
    }
    if (path == QLatin1String("/api/datahashidnew")) {
        return m_data.dataHashIdNew(request, *account);
    }
    if (path == QLatin1String("/api/datalistquery")) {
        return m_data.dataListQuery(request, *account);
    }
    if (path == QLatin1String("/api/reportlistquery")) {
        return m_data.reportListQuery(request, *account);
    }
    if (path == QLatin1String("/api/reportquery")) {
        return m_data.reportQuery(request, *account);
    }
    // An unknown /api/ path reaches this point only with a valid token.
    return {404, QByteArrayLiteral("{\"en\":4,\"msg\":\"not found\"}")};
}
