#pragma once

#include "core/service/transportfailure.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

// Transfer events, shared by uploads and downloads. A stop on request is reported with the value of
// the transfer state that asked for it (the pages use 4).
namespace TransferEvent {
constexpr int Failed = 1;
constexpr int Finished = 2;
constexpr int Started = 3;
constexpr int Progress = 5;
} // namespace TransferEvent

// Transfer states of a record: written by the page's thread, read by the transfer thread after each chunk.
namespace TransferState {
constexpr int Idle = 0;
constexpr int Running = 3;
constexpr int StopRequested = 4;
} // namespace TransferState

// What went wrong on this PC, as far as a person can act on it: the recording to send is gone, changed
// since it was catalogued, or unreadable; the folder to write to is full or not writable.
enum class LocalFailure
{
    None,
    Missing,
    Changed,
    Unreadable,
    DiskFull,
    NotWritable
};

// The local failure that a failed file call's errno means (reading: the file to send; else the file written).
LocalFailure localFailureOf(int error, bool reading);

// What one transfer thread needs: where to connect, what to move, and where to report. The record that
// owns the atomics outlives the thread (its owner joins the thread before destroying it).
struct TransferJob
{
    QString host;
    QString port;
    QByteArray token;  // ANSI bytes of the service token
    QByteArray dataId; // ANSI bytes of the data identifier
    // Upload: the catalogued file size sent with every request. Download: the size the remote list gave,
    // which the download must deliver exactly.
    std::int32_t size = 0;
    QString localPath;

    std::atomic<int>* state = nullptr;            // TransferState
    std::atomic<qint64>* speed = nullptr;         // bytes per second, written before each progress event
    std::atomic<qint64>* remainingTime = nullptr; // seconds, likewise
    // Why the connection failed, written before the failure event (None when the cause was local: the
    // file); may be null.
    std::atomic<TransportFailure>* failure = nullptr;
    // Why the local file failed, written before the failure event; may be null.
    std::atomic<LocalFailure>* localFailure = nullptr;

    // Called on the transfer thread and waited for (code from TransferEvent, percent with Progress).
    std::function<void(int code, int percent)> notify;
    // Download only: runs after the opening query, before the local file is opened (the catalogue's
    // local-copy check).
    std::function<void()> beforeOpen;
    // Time-outs of the connection (tests shorten them).
    int connectTimeoutMs = 30000;
    int ioTimeoutMs = 60000;
};

// Speed in bytes per second and the remaining seconds at that speed; both 0 while nothing can be measured.
struct TransferRate
{
    qint64 speed = 0;
    qint64 remainingTime = 0;
};
TransferRate computeRate(qint64 movedBytes, qint64 elapsedMs, qint64 remainingBytes);
