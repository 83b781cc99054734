#include "core/service/apiconnect.h"

#include "core/common/log.h"
#include "core/service/serviceconfig.h"

#include <curl/curl.h>

#include <atomic>
#include <memory>

namespace {

constexpr const char* kUserAgent = "zelmarind pc";
constexpr int kDefaultHttpPort = 80;

// Each cancel starts a new generation; a request ends when the generation it started in is over.
std::atomic<quint64> g_generation{0};

int checkCancelled(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // A non-zero return makes the library abort the transfer with CURLE_ABORTED_BY_CALLBACK.
    return *static_cast<const quint64*>(user) != g_generation.load() ? 1 : 0;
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

} // namespace

int ApiConnect(const QString& requestPath, QString& response)
{
    const ServiceConfig::Values config = ServiceConfig::instance().values();
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), &curl_easy_cleanup);
    if (!handle) {
        MLOG_DEBUG(QStringLiteral("OpenSession出错%1").arg(int(CURLE_FAILED_INIT)));
        return 0;
    }
    if (!isPlainHost(config.host)) {
        MLOG_DEBUG(QStringLiteral("Connect出错%1").arg(int(CURLE_URL_MALFORMAT)));
        return 0;
    }
    const int port = config.apiPort > 0 && config.apiPort <= 65535 ? config.apiPort : kDefaultHttpPort;
    const QByteArray url = QStringLiteral("http://%1:%2").arg(config.host).arg(port).toUtf8() + requestPath.toUtf8();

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
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(config.maxBodyBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &collectBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    quint64 generation = g_generation.load();
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &checkCancelled);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &generation);

    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status != 0) {
        MLOG_INFO(QString::number(status));
    }
    if (result != CURLE_OK) {
        if (sink.overflow || result == CURLE_FILESIZE_EXCEEDED) {
            MLOG_DEBUG(QStringLiteral("EndRequest出错%1").arg(int(CURLE_FILESIZE_EXCEEDED)));
        } else if (result == CURLE_OPERATION_TIMEDOUT && !connected(curl)) {
            MLOG_DEBUG(QStringLiteral("Connect出错%1").arg(int(result)));
        } else {
            MLOG_DEBUG(failureText(result).arg(int(result)));
        }
        return 0;
    }
    if (status < 200 || status > 299) {
        return 0;
    }
    response = QString::fromUtf8(sink.body);
    return 1;
}

void ApiCancelRunning()
{
    ++g_generation;
}
