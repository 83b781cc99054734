/*
 * Derives the speed and remaining time shown with progress, and maps the errno of a failed file
 * call onto a failure a person can act on.
 */
#include "core/transfer/transferjob.h"

#include <cerrno>

TransferRate computeRate(qint64 movedBytes, qint64 elapsedMs, qint64 remainingBytes)
{
    TransferRate rate;
    if (elapsedMs > 0) {
        // 1500000 bytes in 3000 ms gives 500000 B/s; with 2000000 bytes left, 4 s remain (integer
        // division).
        rate.speed = movedBytes * 1000 / elapsedMs;
    }
    if (rate.speed > 0) {
        rate.remainingTime = remainingBytes / rate.speed;
    }
    return rate;
}

LocalFailure localFailureOf(int error, bool reading)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return LocalFailure::Missing;
    case ENOSPC:
    case EDQUOT:
        return LocalFailure::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
        return reading ? LocalFailure::Unreadable : LocalFailure::NotWritable;
    default:
        return reading ? LocalFailure::Unreadable : LocalFailure::NotWritable;
    }
}
