#include "core/service/replyproblem.h"

#include "core/common/log.h"

#include <QMutex>
#include <QMutexLocker>

namespace ReplyProblem {

namespace {

QMutex& mutex()
{
    static QMutex shared;
    return shared;
}

QString& latest()
{
    static QString text;
    return text;
}

} // namespace

void record(const QString& text)
{
    MLOG_DEBUG(text);
    const QMutexLocker lock(&mutex());
    latest() = text;
}

QString last()
{
    const QMutexLocker lock(&mutex());
    return latest();
}

void clear()
{
    const QMutexLocker lock(&mutex());
    latest().clear();
}

} // namespace ReplyProblem
