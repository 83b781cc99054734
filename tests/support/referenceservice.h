#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Runs the reference service (movira-service) for an end-to-end test: ephemeral HTTP and transfer
// ports on 127.0.0.1, its storage in a temporary folder, stopped and removed on destruction.
class ReferenceService
{
public:
    ReferenceService() = default;
    ~ReferenceService();
    ReferenceService(const ReferenceService&) = delete;
    ReferenceService& operator=(const ReferenceService&) = delete;

    // False (with error() telling why) when the program is missing or did not report its port.
    // extraArguments: more options of movira-service (its failure switches). Starting again after
    // stop() keeps the storage: the same accounts, tokens and recordings on new ports.
    bool start(bool seedDemo, const QStringList& extraArguments = {});
    void stop();
    QString error() const { return m_error; }

    int httpPort() const { return m_httpPort; }
    int tcpPort() const { return m_tcpPort; }
    // The printed demo account (with start(true)).
    QString demoUser() const { return m_demoUser; }
    QString demoPassword() const { return m_demoPassword; }
    QString demoDevice() const { return m_demoDevice; }
    QString dataDir() const { return m_dir.path(); }
    // 0 when not running.
    qint64 processId() const { return m_process.processId(); }
    bool isRunning() const { return m_process.state() == QProcess::Running; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_error;
    int m_httpPort = 0;
    int m_tcpPort = 0;
    QString m_demoUser;
    QString m_demoPassword;
    QString m_demoDevice;
};

// Points the service client and the transfer port (SERVER/tcpport, read again) at the service and logs
// its demo user in as the current user; the user's number, empty when the login failed.
QString useDemoAccount(const ReferenceService& service);

// Fails the current test when the reference service cannot be started.
#define REQUIRE_REFERENCE_SERVICE(service, seed)                                                                       \
    do {                                                                                                               \
        if (!(service).start(seed))                                                                                    \
            QFAIL(qPrintable(QStringLiteral("reference service: ") + (service).error()));                              \
    } while (false)
