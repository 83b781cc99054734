#include "core/service/apiconnect.h"

#include "core/common/log.h"
#include "core/common/workdeadline.h"
#include "core/service/replyproblem.h"
#include "core/service/serviceconfig.h"

#include <curl/curl.h>

#include <atomic>
#include <memory>

namespace {

constexpr const char* kUserAgent = "zelmarind pc";

// The operation a request names, without its query (which holds the token and may hold a password hash).
QString pathOf(const QString& requestPath)
{
    return requestPath.section(QLatin1Char('?'), 0, 0);
}

// Each cancel starts a new generation; a request ends when the generation it started in is over.
std::atomic<quint64> g_generation{0};

// What the progress callback watches: the cancel of the whole program and the work's own deadline.
struct Watch
{
    quint64 generation = 0;
    const WorkDeadline* deadline = nullptr;

    bool cancelled() const
    {
        return generation != g_generation.load() || (deadline != nullptr && deadline->cancelled());
    }
};

int checkCancelled(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // A non-zero return makes the library abort the transfer with CURLE_ABORTED_BY_CALLBACK.
    return static_cast<const Watch*>(user)->cancelled() ? 1 : 0;
}

struct BodySink
{
    QByteArray body;
    qsizetype limit = 0;
    bool overflow = false;
};

size_t collectBody(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<BodySink*>(user);
    const size_t bytes = size * count;
    if (static_cast<qint64>(bytes) > static_cast<qint64>(sink->limit - sink->body.size())) {
        // Returning less than was offered makes the library abort the transfer.
        sink->overflow = true;
        return 0;
    }
    sink->body.append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

// A host is a name or an address, nothing that would change the meaning of the URL around it.
bool isPlainHost(const QString& host)
{
    if (host.isEmpty()) {
        return false;
    }
    for (const QChar c : host) {
        if (c.unicode() <= 0x20 || c == QLatin1Char('/') || c == QLatin1Char('?') || c == QLatin1Char('#')
            || c == QLatin1Char('@') || c == QLatin1Char('\\')) {
            return false;
        }
    }
    return true;
}

// Which stage of the exchange a failure belongs to, for the log texts of the original transport.
QString failureText(CURLcode code)
{
    switch (code) {
    case CURLE_FAILED_INIT:
    case CURLE_OUT_OF_MEMORY:
        return QStringLiteral("OpenSession出错%1");
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("Connect出错%1");
    case CURLE_SEND_ERROR:
        return QStringLiteral("SendRequest出错%1");
    default:
        return QStringLiteral("EndRequest出错%1");
    }
}

bool connected(CURL* curl)
{
    curl_off_t connectTime = 0;
    return curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connectTime) == CURLE_OK && connectTime > 0;
}

TransportFailure classify(CURLcode code, bool wasConnected)
{
    switch (code) {
    case CURLE_OK:
        return TransportFailure::None;
    case CURLE_URL_MALFORMAT:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return TransportFailure::Unreachable;
    case CURLE_OPERATION_TIMEDOUT:
        // A connection that never came about is a service out of reach, not a slow one.
        return wasConnected ? TransportFailure::TimedOut : TransportFailure::Unreachable;
    case CURLE_ABORTED_BY_CALLBACK:
        return TransportFailure::Cancelled;
    default:
        return TransportFailure::ServiceError;
    }
}

int failWith(TransportFailure* failure, TransportFailure why)
{
    if (failure != nullptr) {
        *failure = why;
    }
    return 0;
}

} // namespace

int ApiConnect(const QString& requestPath, QString& response)
{
    return ApiConnect(requestPath, response, nullptr, nullptr);
}

int ApiConnect(const QString& requestPath, QString& response, TransportFailure* failure, const WorkDeadline* deadline)
{
    const ServiceConfig::Values config = ServiceConfig::instance().values();
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), &curl_easy_cleanup);
    if (!handle) {
        MLOG_DEBUG(QStringLiteral("OpenSession出错%1").arg(int(CURLE_FAILED_INIT)));
        return failWith(failure, TransportFailure::ServiceError);
    }
    if (!isPlainHost(config.host)) {
        MLOG_DEBUG(QStringLiteral("Connect出错%1").arg(int(CURLE_URL_MALFORMAT)));
        return failWith(failure, TransportFailure::Unreachable);
    }
    Watch watch{g_generation.load(), deadline};
    // The library reads a total time-out of 0 as none at all, so a deadline already over ends here.
    const int totalMs =
        deadline != nullptr ? deadline->remainingMs(config.requestDeadlineMs) : config.requestDeadlineMs;
    if (watch.cancelled() || totalMs <= 0) {
        MLOG_DEBUG(QStringLiteral("Connect出错%1").arg(int(CURLE_ABORTED_BY_CALLBACK)));
        return failWith(failure, watch.cancelled() ? TransportFailure::Cancelled : TransportFailure::TimedOut);
    }
    const QByteArray url =
        QStringLiteral("http://%1:%2").arg(config.host).arg(config.httpPort()).toUtf8() + requestPath.toUtf8();

    BodySink sink;
    sink.limit = config.maxBodyBytes;
    CURL* curl = handle.get();
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    // Worker threads make requests; signals must not be used for the resolver's time-out.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(config.connectTimeoutMs));
    // Less than one byte per second over the whole stall window counts as a service that stopped answering.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(config.stallTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(totalMs));
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(config.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &checkCancelled);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &watch);

    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status != 0) {
        MLOG_INFO(QString::number(status));
    }
    if (result != CURLE_OK) {
        const bool wasConnected = connected(curl);
        if (sink.overflow || result == CURLE_FILESIZE_EXCEEDED) {
            MLOG_DEBUG(QStringLiteral("EndRequest出错%1").arg(int(CURLE_FILESIZE_EXCEEDED)));
            ReplyProblem::record(
                QStringLiteral("the reply to %1: larger than any reply of the service").arg(pathOf(requestPath)));
        } else if (result == CURLE_OPERATION_TIMEDOUT && !wasConnected) {
            MLOG_DEBUG(QStringLiteral("Connect出错%1").arg(int(result)));
        } else {
            MLOG_DEBUG(failureText(result).arg(int(result)));
        }
        return failWith(failure, classify(sink.overflow ? CURLE_FILESIZE_EXCEEDED : result, wasConnected));
    }
    if (status < 200 || status > 299) {
        ReplyProblem::record(QStringLiteral("the reply to %1: HTTP status %2").arg(pathOf(requestPath)).arg(status));
        return failWith(failure, TransportFailure::ServiceError);
    }
    response = QString::fromUtf8(sink.body);
    if (failure != nullptr) {
        *failure = TransportFailure::None;
    }
    return 1;
}

void ApiCancelRunning()
{
    ++g_generation;
}
