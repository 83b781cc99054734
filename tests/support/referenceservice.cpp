/*
 * Runs the movira-service program as a child process with its storage in the object's temporary
 * folder and learns its ports and demo account from lines it prints on standard output. Port
 * getters mean something only after start() returned true; stop() ends the process and runs again
 * from the destructor. useDemoAccount then points this process's service client and transfer port
 * at the running service and logs its demo user in.
 */
#include "referenceservice.h"

#include "core/common/appsettings.h"
#include "core/data/currentuser.h"
#include "core/data/userinformation.h"
#include "core/service/passwordhash.h"
#include "servicetarget.h"

#include <QDeadlineTimer>

namespace {

// Time the child has to print its HTTP port before start() gives up.
constexpr int kStartMs = 15000;

} // namespace

ReferenceService::~ReferenceService()
{
    stop();
}

bool ReferenceService::start(bool seedDemo, const QStringList& extraArguments)
{
#ifdef MOVIRA_SERVICE_PATH
    // Port 0 lets the service pick free ports, which it then prints.
    QStringList arguments{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"), m_dir.path()};
    if (seedDemo) {
        arguments << QStringLiteral("--seed-demo");
    }
    arguments << extraArguments;
    // Cleared first so that a restart only counts ports printed by the new process.
    m_httpPort = 0;
    m_tcpPort = 0;
    // Standard error goes to the test's own output while standard output stays readable here.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(MOVIRA_SERVICE_PATH), arguments);
    const QDeadlineTimer deadline(kStartMs);
    // Only the HTTP port ends the wait: other lines in the same batch are read too, but lines
    // printed after it are not.
    while (m_httpPort == 0 && !deadline.hasExpired()) {
        // Waits only for the time left on the deadline; a read that times out, or a process ending
        // without more output, stops the loop.
        if (!m_process.canReadLine() && !m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            break;
        }
        while (m_process.canReadLine()) {
            const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
            // Each line is a key, a space and a value, e.g. "tcp-port 40123" gives 40123; lines
            // with other keys are skipped.
            const QString value = line.section(QLatin1Char(' '), 1);
            if (line.startsWith(QLatin1String("http-port "))) {
                m_httpPort = value.toInt();
            } else if (line.startsWith(QLatin1String("tcp-port "))) {
                m_tcpPort = value.toInt();
            } else if (line.startsWith(QLatin1String("demo-user "))) {
                m_demoUser = value;
            } else if (line.startsWith(QLatin1String("demo-password "))) {
                m_demoPassword = value;
            } else if (line.startsWith(QLatin1String("demo-device "))) {
                m_demoDevice = value;
            }
        }
    }
    if (m_httpPort == 0) {
        m_error = QStringLiteral("no port reported (%1)").arg(m_process.errorString());
        stop();
        return false;
    }
    return true;
#else
    Q_UNUSED(seedDemo)
    Q_UNUSED(extraArguments)
    m_error = QStringLiteral("movira-service is not built");
    return false;
#endif
}

void ReferenceService::stop()
{
    // Asks the process to end first and kills it only when it has not finished within 5 s.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
}

QString useDemoAccount(const ReferenceService& service)
{
    pointServiceClientAt(service.httpPort(), 5);
    AppSettings::WriteValue(QStringLiteral("SERVER"), QStringLiteral("tcpport"), QString::number(service.tcpPort()));
    // Read() reloads the settings so the new transfer port takes effect; a failed reload ends with
    // an empty number.
    if (!AppSettings::instance().Read()) {
        return {};
    }
    QString hash;
    HashPassword(service.demoPassword(), hash);
    QString message;
    // userLogin takes the hashed password; any answer other than 1 counts as a failed login.
    if (UserInformation::create()->userLogin(service.demoUser(), hash, 0, 0, message) != 1) {
        return {};
    }
    return CurrentUser::userNumber();
}
