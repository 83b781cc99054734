#pragma once

#include <QtGlobal>

#include <sys/resource.h>

// A write fault at an exact place: while it lives, no file of this process may grow past `bytes`
// (RLIMIT_FSIZE), so a write that would cross it stores what fits and then fails with EFBIG, as on a
// full recorder. SIGXFSZ, which would end the process, is ignored meanwhile. Both are restored on
// destruction. Keep the scope tight: it applies to every file the process writes.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(qint64 bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = nullptr;
};
