#include "core/transfer/transferjob.h"

TransferRate computeRate(qint64 movedBytes, qint64 elapsedMs, qint64 remainingBytes)
{
    TransferRate rate;
    if (elapsedMs > 0) {
        rate.speed = movedBytes * 1000 / elapsedMs;
    }
    if (rate.speed > 0) {
        rate.remainingTime = remainingBytes / rate.speed;
    }
    return rate;
}
