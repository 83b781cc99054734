#pragma once

#include "core/dbcodec/pagecipher.h"

#include <optional>

namespace DbCodec {

// The codec settings of one open main database, shared with its rollback journal. SQLite calls a
// connection's file methods with that connection's mutex held, so the owner and its journal never use
// this concurrently.
struct CodecState
{
    CodecState() = default;
    CodecState(const CodecState&) = delete;
    CodecState& operator=(const CodecState&) = delete;
    ~CodecState();

    std::optional<MasterKey> key;
    // 0 while the file has no page 1 yet; fixed once known, since every page has this length.
    int pageSize = 0;
    // The layout page 1 was found in, kept for its rewrites; new files use the current layout.
    PageOneLayout layout = PageOneLayout::Current;
};

} // namespace DbCodec
