/*
 * Registers a SQLite VFS that forwards every call to the default VFS, except that xOpen puts a
 * CodecFile in front of the wrapped file and installs the codec's I/O methods. Each opened main
 * database gets a new CodecState, recorded by its name pointer in a process-wide table where its
 * journal's open finds it, so both files share one state.
 */
#include "core/dbcodec/codecvfs.h"

#include "core/dbcodec/codecfile.h"

#include <mutex>
#include <new>
#include <vector>

namespace DbCodec {

namespace {

constexpr char kVfsName[] = "movira-codec";

sqlite3_vfs* wrappedVfs(sqlite3_vfs* vfs)
{
    // pAppData is the default VFS captured by registerVfs; every forwarded call goes to it.
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

// The open main databases by the name pointer SQLite gave their xOpen. SQLite hands a journal's xOpen
// a name in the same allocation, so sqlite3_filename_database() on it yields exactly that pointer: a
// journal finds the settings of its own connection's database, never another connection's.
class OpenDatabases
{
public:
    void add(const char* name, const std::shared_ptr<CodecState>& state)
    {
        const std::lock_guard lock(m_mutex);
        // A closed database's entry has expired; its name's memory may since belong to another one.
        std::erase_if(m_entries, [](const Entry& entry) { return entry.state.expired(); });
        m_entries.push_back({name, state});
    }

    // Compares pointers, not strings. An expired entry can keep a reused pointer until the next
    // add, so a match whose lock fails is skipped and the search goes on.
    std::shared_ptr<CodecState> find(const char* name)
    {
        const std::lock_guard lock(m_mutex);
        for (const Entry& entry : m_entries) {
            if (entry.name == name) {
                if (std::shared_ptr<CodecState> state = entry.state.lock()) {
                    return state;
                }
            }
        }
        return nullptr;
    }

private:
    struct Entry
    {
        const char* name;
        std::weak_ptr<CodecState> state;
    };
    std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

OpenDatabases& openDatabases()
{
    static OpenDatabases databases;
    return databases;
}

int vfsOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* handle, int flags, int* outFlags)
{
    // SQLite calls xClose after a failed xOpen only when pMethods is set, so it is cleared before
    // any early return.
    handle->pMethods = nullptr;
    if ((flags & SQLITE_OPEN_WAL) != 0) {
        return SQLITE_CANTOPEN;
    }
    // Constructs the codec part in SQLite's szOsFile bytes; the wrapped VFS's file object follows
    // at wrappedOffset().
    auto* file = new (handle) CodecFile{};
    if ((flags & SQLITE_OPEN_MAIN_DB) != 0 && name != nullptr) {
        file->role = FileRole::MainDatabase;
        file->state = std::make_shared<CodecState>();
    } else if ((flags & SQLITE_OPEN_MAIN_JOURNAL) != 0 && name != nullptr) {
        file->role = FileRole::MainJournal;
        // State stays null when no open database has this name pointer.
        file->state = openDatabases().find(sqlite3_filename_database(name));
    }
    sqlite3_vfs* wrapped = wrappedVfs(vfs);
    const int result = wrapped->xOpen(wrapped, name, file->wrapped(), flags, outFlags);
    if (result != SQLITE_OK) {
        // Without xClose nothing else runs the destructor; it ends the object's lifetime, so
        // pMethods is cleared again through the raw handle.
        file->~CodecFile();
        handle->pMethods = nullptr;
        return result;
    }
    if (file->role == FileRole::MainDatabase) {
        // Recorded only after a successful open, so a failed open leaves no entry for a journal to
        // find.
        openDatabases().add(name, file->state);
    }
    file->base.pMethods = codecIoMethods();
    return SQLITE_OK;
}

// The calls from here on do not touch page contents and forward unchanged to the wrapped VFS.
int vfsDelete(sqlite3_vfs* vfs, const char* name, int syncDirectory)
{
    return wrappedVfs(vfs)->xDelete(wrappedVfs(vfs), name, syncDirectory);
}

int vfsAccess(sqlite3_vfs* vfs, const char* name, int flags, int* result)
{
    return wrappedVfs(vfs)->xAccess(wrappedVfs(vfs), name, flags, result);
}

int vfsFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out)
{
    return wrappedVfs(vfs)->xFullPathname(wrappedVfs(vfs), name, size, out);
}

void* vfsDlOpen(sqlite3_vfs* vfs, const char* name)
{
    return wrappedVfs(vfs)->xDlOpen(wrappedVfs(vfs), name);
}

void vfsDlError(sqlite3_vfs* vfs, int size, char* message)
{
    wrappedVfs(vfs)->xDlError(wrappedVfs(vfs), size, message);
}

void (*vfsDlSym(sqlite3_vfs* vfs, void* library, const char* symbol))(void)
{
    return wrappedVfs(vfs)->xDlSym(wrappedVfs(vfs), library, symbol);
}

void vfsDlClose(sqlite3_vfs* vfs, void* library)
{
    wrappedVfs(vfs)->xDlClose(wrappedVfs(vfs), library);
}

int vfsRandomness(sqlite3_vfs* vfs, int size, char* out)
{
    return wrappedVfs(vfs)->xRandomness(wrappedVfs(vfs), size, out);
}

int vfsSleep(sqlite3_vfs* vfs, int microseconds)
{
    return wrappedVfs(vfs)->xSleep(wrappedVfs(vfs), microseconds);
}

int vfsCurrentTime(sqlite3_vfs* vfs, double* now)
{
    return wrappedVfs(vfs)->xCurrentTime(wrappedVfs(vfs), now);
}

int vfsGetLastError(sqlite3_vfs* vfs, int size, char* out)
{
    return wrappedVfs(vfs)->xGetLastError(wrappedVfs(vfs), size, out);
}

int vfsCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now)
{
    return wrappedVfs(vfs)->xCurrentTimeInt64(wrappedVfs(vfs), now);
}

sqlite3_vfs* registerVfs()
{
    // The default VFS at registration; this VFS never becomes the default itself.
    sqlite3_vfs* wrapped = sqlite3_vfs_find(nullptr);
    if (wrapped == nullptr) {
        return nullptr;
    }
    // Version 2: SQLite needs xCurrentTimeInt64; the system-call overrides of version 3 are for tests
    // of SQLite itself and are left out.
    static sqlite3_vfs vfs{};
    vfs.iVersion = 2;
    // One allocation holds both: an offset of 64 and a wrapped size of 120 would give 184.
    vfs.szOsFile = static_cast<int>(CodecFile::wrappedOffset()) + wrapped->szOsFile;
    vfs.mxPathname = wrapped->mxPathname;
    vfs.zName = kVfsName;
    vfs.pAppData = wrapped;
    vfs.xOpen = vfsOpen;
    vfs.xDelete = vfsDelete;
    vfs.xAccess = vfsAccess;
    vfs.xFullPathname = vfsFullPathname;
    vfs.xDlOpen = vfsDlOpen;
    vfs.xDlError = vfsDlError;
    vfs.xDlSym = vfsDlSym;
    vfs.xDlClose = vfsDlClose;
    vfs.xRandomness = vfsRandomness;
    vfs.xSleep = vfsSleep;
    vfs.xCurrentTime = vfsCurrentTime;
    vfs.xGetLastError = vfsGetLastError;
    vfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
    // Not made the default, so only opens that name this VFS go through it; nullptr on failure.
    return sqlite3_vfs_register(&vfs, 0) == SQLITE_OK ? &vfs : nullptr;
}

} // namespace

const char* codecVfsName()
{
    // Should registering fail, opening by this name fails with "no such vfs" instead of running in clear.
    [[maybe_unused]] static sqlite3_vfs* const vfs = registerVfs();
    return kVfsName;
}

} // namespace DbCodec
