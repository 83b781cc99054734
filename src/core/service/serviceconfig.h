#pragma once

#include <QMutex>
#include <QString>

// Where and how the program talks to the cloud service over HTTP. Filled once at start-up from the
// SERVER section of the configuration (url, apiport and the deployment's Hotline); tests point it at a local service
// and shorten the time-outs. Written on the starting thread, read by every request on any thread: accessors return
// copies under a lock.
class ServiceConfig
{
public:
    struct Values
    {
        QString host;
        // 0 means the default HTTP port 80.
        int apiPort = 0;
        // The service telephone number shown on a report that names none.
        QString hotline;
        // Explicit limits instead of the platform's defaults: a request gives up when the connection is
        // not made within connectTimeoutMs, or when no byte moves for stallTimeoutSeconds (whole seconds:
        // the transfer library measures stalls per second). Replies are small JSON objects; a body past
        // maxBodyBytes is refused so that a hostile server cannot exhaust memory.
        int connectTimeoutMs = 30000;
        int stallTimeoutSeconds = 60;
        // However the reply trickles in, a request ends this long after it started: a service that sends
        // a byte now and then never trips the stall limit. A reply is a few kilobytes, so the stall
        // limit's own length is ample for a whole exchange.
        int requestDeadlineMs = 60000;
        qsizetype maxBodyBytes = 4 * 1024 * 1024;

        // The port a request goes to: apiPort, or 80 when it is 0 or no port at all.
        int httpPort() const;
    };

    static ServiceConfig& instance();

    Values values() const;
    void setValues(const Values& values);

    // Takes the configuration texts as read from the file: the host unchanged, the port with a lenient
    // conversion (text that is not a number gives 0).
    void applySettings(const QString& url, const QString& apiPort, const QString& hotline);
    // applySettings() with SERVER/url, SERVER/apiport and SERVER/Hotline of the configuration just read.
    void loadFromSettings();

private:
    ServiceConfig() = default;

    mutable QMutex m_mutex;
    Values m_values;
};
