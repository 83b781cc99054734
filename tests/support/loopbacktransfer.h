#pragma once

#include "core/transfer/transferjob.h"

#include <QByteArray>
#include <QString>

#include <atomic>

// What every test that runs an upload or download conversation against a peer on this machine sets
// up: the state, speed and remaining time the conversation reports into, and a job naming the peer.
struct LoopbackTransfer
{
    std::atomic<int> state{TransferState::Running};
    std::atomic<qint64> speed{0};
    std::atomic<qint64> remainingTime{0};
    std::atomic<TransportFailure> failure{TransportFailure::None};

    // A job for 127.0.0.1:port that reports into this object and ignores the events (set notify to see
    // them).
    TransferJob job(int port, const QByteArray& token, const QByteArray& dataId, const QString& localPath,
                    std::int32_t size = 0);
};
