#pragma once

#include <QtGlobal>

class QFileDevice;
class QString;

// The calls through which the import, the download and the clock file put data on the disk: writes,
// flushes to the device and the rename that publishes a finished file. They all pass here so that tests
// can plant a fault (a full disk, a failing device, a write that stores only part of its data) and see
// every caller end cleanly. Without a plan each call is the system's own, behind one relaxed check.
namespace FileIo {

enum class Call
{
    Write,
    Sync,
    Rename,
};

enum class Fault
{
    DiskFull,    // ENOSPC from this call on: a full disk stays full
    DeviceError, // EIO for this one call
    ShortWrite,  // a write stores the first half of its data and reports that; the disk is then full
};

// Writes through Qt's buffer; the bytes taken, or -1.
qint64 write(QFileDevice& file, const char* data, qint64 size);
// One write(2) on a descriptor; the bytes written, or -1 with errno set.
qint64 write(int fd, const char* data, qint64 size);
#ifdef Q_OS_LINUX
// One copy_file_range(2) between two descriptors (counts as a write); as the system call.
qint64 copyRange(int inFd, qint64* inOffset, int outFd, qint64* outOffset, qint64 size);
#endif
// Flushes a descriptor's data (a file's or a folder's) to the device; false with errno set.
bool sync(int fd);
// Renames in one step, replacing a file of the target's name, so that a reader of `to` sees either the
// old file or the whole new one; false when nothing was renamed.
bool rename(const QString& from, const QString& to);

// What a fault plan makes of the next call of a kind: nothing (error 0, not half), a failure with
// this errno, or a write cut to half its size. For I/O layers of tests' own that must fail along with
// the calls above, such as a SQLite VFS.
struct Injected
{
    int error = 0;
    bool half = false;
};
Injected injected(Call call);

// Tests only: while it lives, the `at`-th call (counted from 0) of the given kind in this process fails
// as `fault` says. One plan at a time.
class FaultPlan
{
public:
    FaultPlan(Call call, Fault fault, int at);
    ~FaultPlan();
    FaultPlan(const FaultPlan&) = delete;
    FaultPlan& operator=(const FaultPlan&) = delete;

    // Whether the fault struck: a run that made fewer calls never met it.
    bool struck() const;
};

} // namespace FileIo
