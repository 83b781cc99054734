#include "core/db/dbcontrol.h"

#include "core/common/appsettings.h"
#include "core/common/log.h"
#include "core/db/dbschema.h"

#include <QMutex>

namespace DbControl {

namespace {

constexpr int kBusyTimeoutMs = 60000;

QMutex g_errorMutex;
QString g_openError;

void setOpenError(const QString& message)
{
    const QMutexLocker lock(&g_errorMutex);
    g_openError = message;
}

} // namespace

DbConnection& connection()
{
    // Never deleted: worker threads may still hold it while the process ends.
    static DbConnection* const instance = new DbConnection();
    return *instance;
}

void DBInit(const QString& path)
{
    DbConnection& db = connection();
    try {
        db.open(path);
        db.setBusyTimeout(kBusyTimeoutMs);
        db.key(AppSettings::databaseKey());
        DbSchema::createMissingTables(db);
        setOpenError(QString());
    } catch (const DbException& e) {
        MLOG_DEBUG(QStringLiteral("打开数据库错误:%1").arg(e.code()));
        setOpenError(e.message());
        try {
            db.close();
        } catch (const DbException&) {
            // Nothing more can be done for a handle that failed to open; the open error is logged.
        }
    }
}

void DBDeInit()
{
    try {
        connection().close();
    } catch (const DbException& e) {
        MLOG_DEBUG(QStringLiteral("关闭数据库错误:%1").arg(e.code()));
    }
}

QString openError()
{
    const QMutexLocker lock(&g_errorMutex);
    return g_openError;
}

} // namespace DbControl
