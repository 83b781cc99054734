/*
 * Keeps the latest reply problem text in one lock-guarded static value; record logs and replaces
 * it, clear empties it, last reads it.
 */
#include "core/service/replyproblem.h"

#include "core/common/lockedvalue.h"
#include "core/common/log.h"

namespace ReplyProblem {

namespace {

LockedValue<QString>& latest()
{
    static LockedValue<QString> text;
    return text;
}

} // namespace

void record(const QString& text)
{
    MLOG_DEBUG(text);
    latest().set(text);
}

QString last()
{
    return latest().get();
}

void clear()
{
    latest().set(QString());
}

} // namespace ReplyProblem
