#include "servicetarget.h"

#include "core/service/serviceconfig.h"

void pointServiceClientAt(int port, int stallTimeoutSeconds)
{
    ServiceConfig::Values values = ServiceConfig::instance().values();
    values.host = QStringLiteral("127.0.0.1");
    values.apiPort = port;
    values.connectTimeoutMs = 2000;
    values.stallTimeoutSeconds = stallTimeoutSeconds;
    ServiceConfig::instance().setValues(values);
}
