#pragma once

#include "core/data/datafileinformation.h"
#include "core/data/subjectinfo.h"

#include <QList>
#include <QString>

#include <optional>

// Which way a queued recording goes.
enum class TransferDirection
{
    Upload = 1,
    Download = 2
};

// One recording waiting in the transfer queue: the row it moves, with the subject's texts of an upload.
// A refused transfer stays (not retried) with the service's or the system's reason until the user
// queues it again or removes it.
struct QueuedTransfer
{
    TransferDirection direction = TransferDirection::Upload;
    QString userNumber;
    DataFileInformation record; // file name, device, data id, size, start, duration, path, person
    SubjectInfo subject;
    bool refused = false;
    QString reason;

    bool sameRecording(const QueuedTransfer& other) const
    {
        return direction == other.direction && userNumber == other.userNumber
               && record.m_fileName == other.record.m_fileName && record.m_deviceNumber == other.record.m_deviceNumber;
    }
};

// The TRANSFERQUEUE table: the queue kept in the local database, so that a crash or a restart loses
// none of it. A recording is queued at most once per direction and user; queueing it again replaces
// its entry (and clears a refusal). Entries come back in the order they were first queued. Database
// errors are logged and reported as false / nothing.
namespace TransferQueueTable {

// Creates the table where it is missing; the catalogue's tables are not touched, so a database of an
// older version keeps its layout and gains only this table. Done when a queue is first used, not when
// the database opens: a database that no transfer ever used stays exactly as installed.
bool ensure();
bool put(const QueuedTransfer& entry);
bool remove(const QueuedTransfer& entry);
// Marks the entry refused with its reason (refused = false: waiting again, with the reason kept).
bool setOutcome(const QueuedTransfer& entry, bool refused, const QString& reason);
// The user's entries of one direction, oldest first; nothing on a database error.
QList<QueuedTransfer> entries(const QString& userNumber, TransferDirection direction);
// The stored entry of the same recording, if it is still queued.
std::optional<QueuedTransfer> find(const QueuedTransfer& entry);

} // namespace TransferQueueTable
