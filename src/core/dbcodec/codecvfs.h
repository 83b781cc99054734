#pragma once

#include <QByteArrayView>

// The page codec runs as a SQLite VFS that wraps the system's default VFS: the system SQLite has no
// codec compiled in, so pages are encrypted and decrypted where they cross the file boundary. Files
// opened through it stay in clear until their connection is keyed with the file control below; then the
// main database and its rollback journal hold only encrypted page images. WAL files are refused, since
// SQLite checksums WAL frames before a VFS sees them and a file written that way would not be compatible
// with other readers of the format. Memory mapping is never offered (the I/O methods are version 1), as
// mapped reads would bypass decryption.
namespace DbCodec {

// Registers the VFS on first use (thread-safe) and returns its name for sqlite3_open_v2.
const char* codecVfsName();

// sqlite3_file_control opcode on the "main" database: keys the connection. The argument is a
// KeyRequest. Result: SQLITE_OK; SQLITE_NOTADB when the file has pages that were not encrypted with this
// key (wrong key, a plain database, not a database); SQLITE_MISUSE when the file is already keyed;
// SQLITE_NOTFOUND when the connection was not opened through this VFS.
// Keying is a file control rather than part of the open call so that the key never travels in a file
// name or URI, where SQLite keeps and reports it, and so that a file can be checked against the key
// before any statement reads or writes it.
constexpr int kFileControlKey = 0x4D4B4559;

struct KeyRequest
{
    QByteArrayView passphrase;
};

} // namespace DbCodec
