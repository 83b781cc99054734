#pragma once

#include "core/db/dbconnection.h"
#include "core/db/dbexception.h"
#include "core/db/dbquery.h"
#include "core/db/dbstatement.h"

#include <QString>

// The process-wide database connection: created unopened on first use by whoever asks first, opened
// once at start-up and closed once at shutdown, never deleted.
namespace DbControl {

// Opens the connection on path, sets the 60000 ms busy time-out, keys it with the configured key and
// creates missing tables. A failure is logged ("打开数据库错误:%d") and leaves the connection closed,
// so no statement touches a file that did not open as this program's database.
void DBInit(const QString& path);
// Closes the connection; a failure is logged ("关闭数据库错误:%d").
void DBDeInit();
DbConnection& connection();
// The message of the last DBInit failure; empty after a successful DBInit.
QString openError();

} // namespace DbControl
