/*
 * Wraps the default SQLite VFS. install copies that VFS into g_vfs, keeps it in pAppData and
 * registers the copy as the new default. Each opened file is a File header followed by the wrapped
 * VFS's own file structure. xOpen opens the inner file and points the outer one at g_methods. Its
 * write and sync consult FileIo::injected before passing the call on, and every other method
 * forwards to the inner file unchanged. g_vfs and g_methods are filled once and stay registered
 * for the life of the process.
 */
#include "support/faultvfs.h"

#include "core/common/fileio.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstddef>

namespace FaultVfs {

namespace {

sqlite3_vfs g_vfs;
sqlite3_io_methods g_methods;

// Our part of an open file, followed by the wrapped VFS's own file structure.
struct File
{
    sqlite3_file base;
    sqlite3_file* wrapped() { return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(this) + offset()); }
    // Rounds the header up to a multiple of 16 so the inner file stays aligned: on a 64-bit build
    // sqlite3_file is one 8-byte pointer, and (8 + 15) & ~15 gives 16.
    static constexpr std::size_t offset() { return (sizeof(sqlite3_file) + 15) & ~std::size_t(15); }
};

File* asFile(sqlite3_file* file)
{
    return reinterpret_cast<File*>(file);
}

sqlite3_vfs* wrappedVfs()
{
    return static_cast<sqlite3_vfs*>(g_vfs.pAppData);
}

// ENOSPC maps to SQLITE_FULL; any other injected errno becomes the given code, e.g. EIO on a write
// gives SQLITE_IOERR_WRITE.
int failure(int error, int ioError)
{
    return error == ENOSPC ? SQLITE_FULL : ioError;
}

int xWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset)
{
    sqlite3_file* inner = asFile(file)->wrapped();
    const FileIo::Injected fault = FileIo::injected(FileIo::Call::Write);
    // A short write stores the first half of the buffer at the same offset and reports
    // SQLITE_FULL: 4096 bytes store 2048.
    if (fault.half) {
        inner->pMethods->xWrite(inner, data, amount / 2, offset);
        return SQLITE_FULL;
    }
    if (fault.error != 0) {
        return failure(fault.error, SQLITE_IOERR_WRITE);
    }
    return inner->pMethods->xWrite(inner, data, amount, offset);
}

int xSync(sqlite3_file* file, int flags)
{
    // The fault is checked before the inner file is touched, so an injected sync failure never
    // calls the inner xSync.
    const FileIo::Injected fault = FileIo::injected(FileIo::Call::Sync);
    if (fault.error != 0) {
        return failure(fault.error, SQLITE_IOERR_FSYNC);
    }
    sqlite3_file* inner = asFile(file)->wrapped();
    return inner->pMethods->xSync(inner, flags);
}

// The other methods only pass the call on.
template <auto Method, typename... Args> int passOn(sqlite3_file* file, Args... args)
{
    sqlite3_file* inner = asFile(file)->wrapped();
    // Method is a pointer to a member of sqlite3_io_methods; the Args given in install must match
    // that member's parameters after the file.
    return (inner->pMethods->*Method)(inner, args...);
}

int xClose(sqlite3_file* file)
{
    sqlite3_file* inner = asFile(file)->wrapped();
    // An inner file that never got methods has nothing to close and reports success.
    return inner->pMethods != nullptr ? inner->pMethods->xClose(inner) : SQLITE_OK;
}

int xSectorSize(sqlite3_file* file)
{
    sqlite3_file* inner = asFile(file)->wrapped();
    return inner->pMethods->xSectorSize(inner);
}

int xDeviceCharacteristics(sqlite3_file* file)
{
    sqlite3_file* inner = asFile(file)->wrapped();
    return inner->pMethods->xDeviceCharacteristics(inner);
}

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    File* ours = asFile(file);
    // pMethods starts null so SQLite skips xClose after a failed open; it is set when the inner
    // open succeeded or left methods that still need closing.
    ours->base.pMethods = nullptr;
    const int result = wrappedVfs()->xOpen(wrappedVfs(), name, ours->wrapped(), flags, outFlags);
    if (result == SQLITE_OK || ours->wrapped()->pMethods != nullptr) {
        ours->base.pMethods = &g_methods;
    }
    return result;
}

int xDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    return wrappedVfs()->xDelete(wrappedVfs(), name, syncDir);
}

int xAccess(sqlite3_vfs*, const char* name, int flags, int* result)
{
    return wrappedVfs()->xAccess(wrappedVfs(), name, flags, result);
}

int xFullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return wrappedVfs()->xFullPathname(wrappedVfs(), name, size, out);
}

} // namespace

bool install()
{
    // The static lambda runs the setup once per process, and later calls return its first result.
    static const bool installed = [] {
        sqlite3_initialize();
        // A null name returns the current default VFS, the one to be wrapped.
        sqlite3_vfs* wrapped = sqlite3_vfs_find(nullptr);
        if (wrapped == nullptr) {
            return false;
        }
        // Version 1 file methods give SQLite no shared-memory or memory-map calls to use.
        g_methods.iVersion = 1;
        g_methods.xClose = xClose;
        g_methods.xRead = passOn<&sqlite3_io_methods::xRead, void*, int, sqlite3_int64>;
        g_methods.xWrite = xWrite;
        g_methods.xTruncate = passOn<&sqlite3_io_methods::xTruncate, sqlite3_int64>;
        g_methods.xSync = xSync;
        g_methods.xFileSize = passOn<&sqlite3_io_methods::xFileSize, sqlite3_int64*>;
        g_methods.xLock = passOn<&sqlite3_io_methods::xLock, int>;
        g_methods.xUnlock = passOn<&sqlite3_io_methods::xUnlock, int>;
        g_methods.xCheckReservedLock = passOn<&sqlite3_io_methods::xCheckReservedLock, int*>;
        g_methods.xFileControl = passOn<&sqlite3_io_methods::xFileControl, int, void*>;
        g_methods.xSectorSize = xSectorSize;
        g_methods.xDeviceCharacteristics = xDeviceCharacteristics;

        // Copying the wrapped VFS keeps every member not replaced below, such as its time, sleep
        // and randomness calls.
        g_vfs = *wrapped;
        g_vfs.zName = "movira-test-faults";
        // SQLite allocates szOsFile bytes per file, so the header's offset is added to make room
        // for both parts.
        g_vfs.szOsFile = static_cast<int>(File::offset()) + wrapped->szOsFile;
        g_vfs.pAppData = wrapped;
        g_vfs.xOpen = xOpen;
        g_vfs.xDelete = xDelete;
        g_vfs.xAccess = xAccess;
        g_vfs.xFullPathname = xFullPathname;
        // The system-call overrides of version 3 are for tests of SQLite itself. The files' methods are of
        // version 1: no shared memory or memory mapping, which would bypass the counted calls.
        g_vfs.iVersion = 2;
        // The second argument 1 makes this VFS the default.
        return sqlite3_vfs_register(&g_vfs, 1) == SQLITE_OK;
    }();
    return installed;
}

} // namespace FaultVfs
