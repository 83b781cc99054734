#pragma once

#include "core/dbcodec/keyderivation.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

// Encryption of one database page of the AES-256 page codec. Every page is one AES-256-CBC chain under
// its own key and IV, both derived from the page number alone, so a page always encrypts to the same
// bytes and the file is exactly as long as the plain database (no salt, no MAC, no reserved bytes).
namespace DbCodec {

// How page 1 is stored. Legacy: encrypted like every other page. Current: header bytes 16..23 (page
// size, format versions, reserved bytes, payload fractions) stay in clear, so SQLite can read the page
// size before anything is decrypted; their encrypted form sits in bytes 8..15.
enum class PageOneLayout
{
    Legacy,
    Current
};

using PageKey = std::array<std::uint8_t, 32>;
using PageIv = std::array<std::uint8_t, 16>;

// SHA-256 over the master key, the page number (4 bytes little-endian) and "sAlT".
PageKey pageKey(const MasterKey& key, std::uint32_t page);
// MD5 over four steps of a Schrage-method multiplicative generator seeded with page + 1.
PageIv pageIv(std::uint32_t page);

struct PageOneInfo
{
    PageOneLayout layout;
    int pageSize;
};

// Recognises the layout and page size from the first 32 bytes of a file; std::nullopt when page 1
// was not encrypted with this key (wrong key, a plain database, not a database at all).
std::optional<PageOneInfo> inspectPageOne(const MasterKey& key, const std::uint8_t* firstBytes);
constexpr std::size_t kInspectedBytes = 32;

// A page size SQLite can use: a power of two from 512 to 65536.
bool isValidPageSize(std::size_t size);
// The page size in plain header bytes 16..17 (big-endian, 1 standing for 65536); bytes points at byte 16.
std::size_t headerPageSize(const std::uint8_t* bytes);

// In place; size is the page size. The layout matters for page 1 only.
void encryptPage(const MasterKey& key, std::uint32_t page, PageOneLayout layout, std::uint8_t* data, std::size_t size);

// In place; size is the page size. Page 1 is recognised in either layout. Returns false when page 1
// does not decrypt under this key; its first 16 bytes are then zero, so SQLite never finds its magic
// string and reports "file is not a database".
bool decryptPage(const MasterKey& key, std::uint32_t page, std::uint8_t* data, std::size_t size);

} // namespace DbCodec
