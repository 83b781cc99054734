/*
 * Routes every disk write, sync and rename through a check against one process-wide fault plan.
 * FaultPlan installs the plan under g_planMutex and raises g_planned. injected() counts the calls
 * of the planned kind and, at the chosen index, turns that call into an errno failure or a
 * half-size write. DiskFull and ShortWrite then keep failing that kind with ENOSPC. Without a
 * plan, the only added cost is a relaxed load of g_planned before the real system or Qt call.
 */
#include "core/common/fileio.h"

#include <QFile>
#include <QFileDevice>
#include <QMutex>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <optional>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace FileIo {

namespace {

// call and at pick the call to strike; seen counts the calls of that kind so far; struck records
// that the fault fired; diskFull fails every later call of that kind.
struct Plan
{
    Call call;
    Fault fault;
    int at;
    int seen = 0;
    bool struck = false;
    bool diskFull = false;
};

std::atomic<bool> g_planned{false};
QMutex g_planMutex;
std::optional<Plan> g_plan; // guarded by g_planMutex

} // namespace

Injected injected(Call call)
{
    // A relaxed load is enough for this shortcut, because the plan itself is checked again under
    // the mutex.
    if (!g_planned.load(std::memory_order_relaxed)) {
        return {};
    }
    const QMutexLocker lock(&g_planMutex);
    if (!g_plan || g_plan->call != call) {
        return {};
    }
    Plan& plan = *g_plan;
    // Once the disk is full, calls fail before the counter moves, so seen stops advancing.
    if (plan.diskFull) {
        return {ENOSPC, false};
    }
    // Example: with at = 2, calls 0 and 1 pass, call 2 strikes, and calls 3 onward pass again
    // unless the fault set diskFull.
    if (plan.seen++ != plan.at) {
        return {};
    }
    plan.struck = true;
    switch (plan.fault) {
    case Fault::DiskFull:
        plan.diskFull = true;
        return {ENOSPC, false};
    case Fault::DeviceError:
        return {EIO, false};
    case Fault::ShortWrite:
        plan.diskFull = true;
        // Only a write can be halved; a short-write plan on a sync or rename fails that call with
        // ENOSPC instead.
        return call == Call::Write ? Injected{0, true} : Injected{ENOSPC, false};
    }
    return {};
}

namespace {

// The size a write may store under the plan; -1 (errno set) when it must fail outright.
qint64 allowed(qint64 size)
{
    const Injected outcome = injected(Call::Write);
    if (outcome.error != 0) {
        errno = outcome.error;
        return -1;
    }
    // Halving rounds down: a 7-byte write stores 3 bytes, and a 1-byte write stores none.
    return outcome.half ? size / 2 : size;
}

} // namespace

qint64 write(QFileDevice& file, const char* data, qint64 size)
{
    const qint64 take = allowed(size);
    return take < 0 ? -1 : file.write(data, take);
}

qint64 write(int fd, const char* data, qint64 size)
{
    const qint64 take = allowed(size);
    if (take < 0) {
        return -1;
    }
#ifdef Q_OS_WIN
    return ::_write(fd, data, static_cast<unsigned int>(take));
#else
    return ::write(fd, data, static_cast<size_t>(take));
#endif
}

#ifdef Q_OS_LINUX
qint64 copyRange(int inFd, qint64* inOffset, int outFd, qint64* outOffset, qint64 size)
{
    const qint64 take = allowed(size);
    if (take < 0) {
        return -1;
    }
    // The kernel advances these loff_t copies, and they are written back whatever the outcome, so
    // the caller's offsets follow the kernel's.
    loff_t in = *inOffset;
    loff_t out = *outOffset;
    const ssize_t n = ::copy_file_range(inFd, &in, outFd, &out, static_cast<size_t>(take), 0);
    *inOffset = in;
    *outOffset = out;
    return n;
}
#endif

bool sync(int fd)
{
    const Injected outcome = injected(Call::Sync);
    if (outcome.error != 0) {
        errno = outcome.error;
        return false;
    }
#ifdef Q_OS_WIN
    return ::_commit(fd) == 0;
#else
    return ::fsync(fd) == 0;
#endif
}

bool rename(const QString& from, const QString& to)
{
    const Injected outcome = injected(Call::Rename);
    if (outcome.error != 0) {
        errno = outcome.error;
        return false;
    }
#ifdef Q_OS_WIN
    // MOVEFILE_REPLACE_EXISTING lets the target be overwritten, and MOVEFILE_WRITE_THROUGH returns
    // only once the move has been flushed to disk.
    return ::MoveFileExW(reinterpret_cast<const wchar_t*>(from.utf16()), reinterpret_cast<const wchar_t*>(to.utf16()),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
           != 0;
#else
    // QFile::rename refuses an existing target; rename(2) replaces it atomically.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

FaultPlan::FaultPlan(Call call, Fault fault, int at)
{
    const QMutexLocker lock(&g_planMutex);
    // Installing a plan replaces any earlier one and starts its counters from zero.
    g_plan = Plan{call, fault, at};
    g_planned.store(true);
}

FaultPlan::~FaultPlan()
{
    const QMutexLocker lock(&g_planMutex);
    g_plan.reset();
    g_planned.store(false);
}

bool FaultPlan::struck() const
{
    const QMutexLocker lock(&g_planMutex);
    return g_plan && g_plan->struck;
}

} // namespace FileIo
