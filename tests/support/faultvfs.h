#pragma once

// A SQLite VFS for tests that passes every call on to the VFS that was the default before it, except
// that writes and syncs of database and journal files obey the process's file fault plan
// (FileIo::FaultPlan), counted together with the program's own file writes: a full disk fails a write
// with SQLITE_FULL, a failing device with an I/O error, a short write stores half of the page and then
// finds the disk full. It becomes the default VFS, so the page codec, which wraps the default VFS when
// it is first used, writes through it.
namespace FaultVfs {

// Installs it once; call before the first database is opened. False when SQLite refused.
bool install();

} // namespace FaultVfs
