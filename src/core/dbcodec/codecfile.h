#pragma once

#include "core/dbcodec/codecstate.h"

#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace DbCodec {

enum class FileRole
{
    MainDatabase,
    MainJournal,
    PassThrough
};

// One file opened through the codec VFS. SQLite allocates the VFS's szOsFile bytes for it: this object
// first (SQLite sees its leading sqlite3_file), then the wrapped VFS's own file object.
struct CodecFile
{
    sqlite3_file base;
    FileRole role = FileRole::PassThrough;
    // The main database's settings; for its journal the same object. Null for other files.
    std::shared_ptr<CodecState> state;
    // Pages are encrypted in a copy: SQLite's buffers are not ours to change.
    std::vector<std::uint8_t> scratch;

    sqlite3_file* wrapped();
    static std::size_t wrappedOffset();
};

// Version 1 methods: no shared memory (so no WAL index) and no memory mapping.
const sqlite3_io_methods* codecIoMethods();

} // namespace DbCodec
