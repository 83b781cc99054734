/*
 * Holds the process-wide service settings behind a mutex: each accessor copies or replaces Values
 * under the lock, and applySettings overwrites only host, port and hotline, leaving the time-outs
 * and body limit as they were.
 */
#include "core/service/serviceconfig.h"

#include "core/common/appsettings.h"
#include "core/common/lenientint.h"

#include <QMutexLocker>

namespace {

constexpr int kDefaultHttpPort = 80;

} // namespace

int ServiceConfig::Values::httpPort() const
{
    // Any port outside 1..65535, for example 0 from text that is not a number or 70000, falls back
    // to 80.
    return apiPort > 0 && apiPort <= 65535 ? apiPort : kDefaultHttpPort;
}

ServiceConfig& ServiceConfig::instance()
{
    static ServiceConfig config;
    return config;
}

ServiceConfig::Values ServiceConfig::values() const
{
    const QMutexLocker locker(&m_mutex);
    return m_values;
}

void ServiceConfig::setValues(const Values& values)
{
    const QMutexLocker locker(&m_mutex);
    m_values = values;
}

void ServiceConfig::applySettings(const QString& url, const QString& apiPort, const QString& hotline)
{
    const QMutexLocker locker(&m_mutex);
    m_values.host = url;
    m_values.apiPort = LenientToInt(apiPort);
    m_values.hotline = hotline;
}

void ServiceConfig::loadFromSettings()
{
    const AppSettings& settings = AppSettings::instance();
    applySettings(settings.url(), settings.apiPort(),
                  AppSettings::ReadValue(QStringLiteral("SERVER"), QStringLiteral("Hotline")));
}
