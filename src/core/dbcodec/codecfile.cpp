#include "core/dbcodec/codecfile.h"

#include "core/dbcodec/codecvfs.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace DbCodec {

namespace {

// SQLite never uses the page that holds its lock byte (offset 0x40000000), so a journal record can
// not name it; SQLite writes that number before the super-journal name instead.
constexpr sqlite3_int64 kPendingByte = 0x40000000;

CodecFile* codecFile(sqlite3_file* file)
{
    return reinterpret_cast<CodecFile*>(file);
}

const sqlite3_io_methods* wrappedMethods(CodecFile* file)
{
    return file->wrapped()->pMethods;
}

int wrappedRead(CodecFile* file, void* buffer, int amount, sqlite3_int64 offset)
{
    return wrappedMethods(file)->xRead(file->wrapped(), buffer, amount, offset);
}

int wrappedWrite(CodecFile* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    return wrappedMethods(file)->xWrite(file->wrapped(), buffer, amount, offset);
}

bool keyed(const CodecFile* file)
{
    return file->state && file->state->key;
}

std::uint32_t bigEndian32(const std::uint8_t* bytes)
{
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8)
           | std::uint32_t{bytes[3]};
}

// The page size of a file that was keyed while still empty: learnt from page 1 once it exists.
// Returns 0 when the file has no page 1 or page 1 is not encrypted with this key.
int knownPageSize(CodecFile* file)
{
    CodecState& state = *file->state;
    if (state.pageSize != 0) {
        return state.pageSize;
    }
    std::uint8_t first[kInspectedBytes];
    if (wrappedRead(file, first, sizeof first, 0) != SQLITE_OK) {
        return 0;
    }
    if (const std::optional<PageOneInfo> info = inspectPageOne(*state.key, first)) {
        state.pageSize = info->pageSize;
        state.layout = info->layout;
    }
    return state.pageSize;
}

// SQLite reads whole pages, but also the 100-byte header and short pieces of page 1 (the change
// counter at offset 24). Every read is answered from the decrypted pages it touches.
int readDatabase(CodecFile* file, std::uint8_t* out, int amount, sqlite3_int64 offset)
{
    const int pageSize = knownPageSize(file);
    if (pageSize == 0) {
        const int result = wrappedRead(file, out, amount, offset);
        if (result == SQLITE_OK) {
            // Bytes exist but are not a page 1 under this key: SQLite must see no database here.
            std::fill_n(out, amount, std::uint8_t{0});
        }
        return result;
    }
    file->scratch.resize(static_cast<std::size_t>(pageSize));
    std::uint8_t* page = file->scratch.data();
    int overall = SQLITE_OK;
    sqlite3_int64 position = offset;
    const sqlite3_int64 end = offset + amount;
    while (position < end) {
        const sqlite3_int64 pageIndex = position / pageSize;
        const sqlite3_int64 pageStart = pageIndex * pageSize;
        const int result = wrappedRead(file, page, pageSize, pageStart);
        if (result == SQLITE_IOERR_SHORT_READ) {
            // A page cut short by the end of the file reads as absent, as SQLite treats a short read.
            std::fill_n(page, pageSize, std::uint8_t{0});
            overall = SQLITE_IOERR_SHORT_READ;
        } else if (result != SQLITE_OK) {
            return result;
        } else {
            decryptPage(*file->state->key, static_cast<std::uint32_t>(pageIndex + 1), page,
                        static_cast<std::size_t>(pageSize));
        }
        const sqlite3_int64 from = position - pageStart;
        const sqlite3_int64 count = std::min<sqlite3_int64>(pageSize - from, end - position);
        std::memcpy(out + (position - offset), page + from, static_cast<std::size_t>(count));
        position += count;
    }
    return overall;
}

// SQLite writes the database in whole, aligned pages. Anything else, and a page 1 that would change
// the page size or switch the file to WAL (format versions 2), is refused before it reaches the disk:
// either would leave a file this codec and other readers of the format cannot read back.
int writeDatabase(CodecFile* file, const std::uint8_t* data, int amount, sqlite3_int64 offset)
{
    CodecState& state = *file->state;
    int pageSize = knownPageSize(file);
    if (pageSize == 0 && offset == 0 && isValidPageSize(static_cast<std::size_t>(amount))) {
        pageSize = amount;
    }
    if (pageSize == 0 || amount != pageSize || offset % pageSize != 0) {
        return SQLITE_IOERR_WRITE;
    }
    const auto page = static_cast<std::uint32_t>(offset / pageSize + 1);
    const bool rollbackHeader =
        headerPageSize(data + 16) == static_cast<std::size_t>(pageSize) && data[18] == 1 && data[19] == 1;
    if (page == 1 && !rollbackHeader) {
        return SQLITE_IOERR_WRITE;
    }
    state.pageSize = pageSize;
    file->scratch.assign(data, data + amount);
    encryptPage(*state.key, page, state.layout, file->scratch.data(), file->scratch.size());
    return wrappedWrite(file, file->scratch.data(), amount, offset);
}

// A journal record is a 4-byte big-endian page number, the page image and a 4-byte checksum, after a
// header that fills a whole sector. Sectors are multiples of 8 bytes and records are page size + 8
// bytes long, so images, and only images, start 4 bytes past a multiple of 8; header pieces written in
// page-sized parts start on a multiple of 8. The page number is the 4 bytes in front of the image,
// which SQLite writes before the image and reads before it when rolling back.
std::uint32_t journalImagePage(CodecFile* file, int amount, sqlite3_int64 offset)
{
    const int pageSize = file->state->pageSize;
    if (pageSize == 0 || amount != pageSize || offset % 8 != 4) {
        return 0;
    }
    std::uint8_t number[4];
    if (wrappedRead(file, number, sizeof number, offset - 4) != SQLITE_OK) {
        return 0;
    }
    const std::uint32_t page = bigEndian32(number);
    return page == kPendingByte / pageSize + 1 ? 0 : page;
}

int readJournal(CodecFile* file, std::uint8_t* out, int amount, sqlite3_int64 offset)
{
    const std::uint32_t page = journalImagePage(file, amount, offset);
    const int result = wrappedRead(file, out, amount, offset);
    if (page != 0 && result == SQLITE_OK) {
        // A damaged or foreign image decrypts to garbage; SQLite's record checksum then ends playback.
        decryptPage(*file->state->key, page, out, static_cast<std::size_t>(amount));
    }
    return result;
}

int writeJournal(CodecFile* file, const std::uint8_t* data, int amount, sqlite3_int64 offset)
{
    const std::uint32_t page = journalImagePage(file, amount, offset);
    if (page == 0) {
        return wrappedWrite(file, data, amount, offset);
    }
    file->scratch.assign(data, data + amount);
    encryptPage(*file->state->key, page, file->state->layout, file->scratch.data(), file->scratch.size());
    return wrappedWrite(file, file->scratch.data(), amount, offset);
}

// Pragmas that would break an encrypted file are refused with a message instead of being ignored.
int checkPragma(CodecFile* file, char** arguments)
{
    const char* name = arguments[1];
    const char* value = arguments[2];
    if (value == nullptr) {
        return SQLITE_NOTFOUND;
    }
    if (sqlite3_stricmp(name, "journal_mode") == 0 && sqlite3_stricmp(value, "wal") == 0) {
        arguments[0] = sqlite3_mprintf("an encrypted database keeps its rollback journal; WAL is not supported");
        return SQLITE_ERROR;
    }
    // The page size is fixed once page 1 exists: a VACUUM would otherwise rewrite every page at a size
    // that other readers of the file do not expect.
    const int pageSize = file->state->pageSize;
    if (sqlite3_stricmp(name, "page_size") == 0 && pageSize != 0 && std::atoi(value) != pageSize) {
        arguments[0] = sqlite3_mprintf("the page size of an encrypted database cannot be changed");
        return SQLITE_ERROR;
    }
    return SQLITE_NOTFOUND;
}

int applyKey(CodecFile* file, const KeyRequest& request)
{
    CodecState& state = *file->state;
    if (state.key) {
        return SQLITE_MISUSE;
    }
    const MasterKey key = deriveMasterKey(request.passphrase);
    sqlite3_int64 size = 0;
    const int result = wrappedMethods(file)->xFileSize(file->wrapped(), &size);
    if (result != SQLITE_OK) {
        return result;
    }
    // An empty file is a new database: encrypted from its first page on.
    if (size > 0) {
        std::uint8_t first[kInspectedBytes];
        if (size < static_cast<sqlite3_int64>(sizeof first) || wrappedRead(file, first, sizeof first, 0) != SQLITE_OK) {
            return SQLITE_NOTADB;
        }
        const std::optional<PageOneInfo> info = inspectPageOne(key, first);
        if (!info) {
            return SQLITE_NOTADB;
        }
        state.pageSize = info->pageSize;
        state.layout = info->layout;
    }
    state.key = key;
    return SQLITE_OK;
}

int codecClose(sqlite3_file* handle)
{
    CodecFile* file = codecFile(handle);
    int result = SQLITE_OK;
    if (file->wrapped()->pMethods != nullptr) {
        result = wrappedMethods(file)->xClose(file->wrapped());
    }
    file->~CodecFile();
    return result;
}

int codecRead(sqlite3_file* handle, void* buffer, int amount, sqlite3_int64 offset)
{
    CodecFile* file = codecFile(handle);
    auto* out = static_cast<std::uint8_t*>(buffer);
    if (!keyed(file)) {
        return wrappedRead(file, buffer, amount, offset);
    }
    return file->role == FileRole::MainDatabase ? readDatabase(file, out, amount, offset)
                                                : readJournal(file, out, amount, offset);
}

int codecWrite(sqlite3_file* handle, const void* buffer, int amount, sqlite3_int64 offset)
{
    CodecFile* file = codecFile(handle);
    const auto* data = static_cast<const std::uint8_t*>(buffer);
    if (!keyed(file)) {
        return wrappedWrite(file, buffer, amount, offset);
    }
    return file->role == FileRole::MainDatabase ? writeDatabase(file, data, amount, offset)
                                                : writeJournal(file, data, amount, offset);
}

int codecTruncate(sqlite3_file* handle, sqlite3_int64 size)
{
    CodecFile* file = codecFile(handle);
    return wrappedMethods(file)->xTruncate(file->wrapped(), size);
}

int codecSync(sqlite3_file* handle, int flags)
{
    CodecFile* file = codecFile(handle);
    return wrappedMethods(file)->xSync(file->wrapped(), flags);
}

int codecFileSize(sqlite3_file* handle, sqlite3_int64* size)
{
    CodecFile* file = codecFile(handle);
    return wrappedMethods(file)->xFileSize(file->wrapped(), size);
}

int codecLock(sqlite3_file* handle, int level)
{
    CodecFile* file = codecFile(handle);
    return wrappedMethods(file)->xLock(file->wrapped(), level);
}

int codecUnlock(sqlite3_file* handle, int level)
{
    CodecFile* file = codecFile(handle);
    return wrappedMethods(file)->xUnlock(file->wrapped(), level);
}

int codecCheckReservedLock(sqlite3_file* handle, int* reserved)
{
    CodecFile* file = codecFile(handle);
    return wrappedMethods(file)->xCheckReservedLock(file->wrapped(), reserved);
}

int codecFileControl(sqlite3_file* handle, int operation, void* argument)
{
    CodecFile* file = codecFile(handle);
    if (file->role == FileRole::MainDatabase) {
        if (operation == kFileControlKey) {
            return applyKey(file, *static_cast<const KeyRequest*>(argument));
        }
        if (operation == SQLITE_FCNTL_PRAGMA && keyed(file)) {
            const int result = checkPragma(file, static_cast<char**>(argument));
            if (result != SQLITE_NOTFOUND) {
                return result;
            }
        }
    }
    return wrappedMethods(file)->xFileControl(file->wrapped(), operation, argument);
}

int codecSectorSize(sqlite3_file* handle)
{
    CodecFile* file = codecFile(handle);
    return wrappedMethods(file)->xSectorSize(file->wrapped());
}

int codecDeviceCharacteristics(sqlite3_file* handle)
{
    CodecFile* file = codecFile(handle);
    return wrappedMethods(file)->xDeviceCharacteristics(file->wrapped());
}

const sqlite3_io_methods kMethods = {
    1,
    codecClose,
    codecRead,
    codecWrite,
    codecTruncate,
    codecSync,
    codecFileSize,
    codecLock,
    codecUnlock,
    codecCheckReservedLock,
    codecFileControl,
    codecSectorSize,
    codecDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

} // namespace

std::size_t CodecFile::wrappedOffset()
{
    // SQLite allocates file objects with 8-byte alignment; the wrapped one follows at the next multiple.
    return (sizeof(CodecFile) + 7) & ~std::size_t{7};
}

sqlite3_file* CodecFile::wrapped()
{
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(this) + wrappedOffset());
}

const sqlite3_io_methods* codecIoMethods()
{
    return &kMethods;
}

} // namespace DbCodec
