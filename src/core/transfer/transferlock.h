#pragma once

#include "core/data/transferqueuetable.h"

#include <QString>

#include <optional>

// Claims one recording's transfer for this process, so that two programs on the same data folder (the
// desktop program and a command-line run, or two copies of either) never move the same recording at
// once. The claim is an open-file-description lock (fcntl F_OFD_SETLK) on a small lock file in the data
// folder: the system drops it when the holder closes it or dies in any way, so a killed program never
// leaves a claim behind and no process identifier has to be trusted (QLockFile's stale detection reads
// one, which a reused identifier can fool). Unlike a classic fcntl lock it also holds between two
// descriptors of one process, so two queues in one process exclude each other too.
//
// The lock file's name is a hash of the recording's direction, user, recorder and file name: nothing
// from the recorder or the service becomes a path.
class TransferLock
{
public:
    // The claim, or nothing when another holder has it (or the lock file cannot be made; `error` then
    // says why, may be null).
    static std::optional<TransferLock> tryClaim(const QString& dataFolder, const QueuedTransfer& entry,
                                                QString* error = nullptr);
    // Whether anyone holds the claim right now (the reconciliation's question: is a live process
    // moving this recording?).
    static bool isHeld(const QString& dataFolder, const QueuedTransfer& entry);

    TransferLock(TransferLock&& other) noexcept;
    TransferLock& operator=(TransferLock&& other) noexcept;
    TransferLock(const TransferLock&) = delete;
    TransferLock& operator=(const TransferLock&) = delete;
    ~TransferLock();

private:
    explicit TransferLock(int fd)
        : m_fd(fd)
    {
    }

    int m_fd = -1;
};
