#include "core/dbcodec/pagecipher.h"

#include "core/dbcodec/primitives.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace DbCodec {

namespace {

constexpr std::uint8_t kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', 0};
constexpr std::size_t kBlock = 16;
// Plain header bytes 16..23 of page 1: the part the current layout keeps in clear.
constexpr std::size_t kClearOffset = 16;
constexpr std::size_t kClearSize = 8;

// Bytes 16..23 that look like a real header: a valid page size and payload fractions 64, 32, 32.
bool looksLikeClearHeader(const std::uint8_t* clear)
{
    return isValidPageSize(headerPageSize(clear)) && clear[5] == 0x40 && clear[6] == 0x20 && clear[7] == 0x20;
}

void cbc(CipherDirection direction, const MasterKey& key, std::uint32_t page, std::uint8_t* data, std::size_t size)
{
    aes256Cbc(direction, pageKey(key, page), pageIv(page), data, size);
}

// Current layout: the clear bytes 16..23 must equal the decryption of their stored form.
bool decryptCurrentPageOne(const MasterKey& key, std::uint8_t* data, std::size_t size)
{
    std::uint8_t clear[kClearSize];
    std::memcpy(clear, data + kClearOffset, kClearSize);
    // The second chain starts with file bytes 8..15 and goes on with bytes 24..end, in place.
    std::memcpy(data + kClearOffset, data + 8, kClearSize);
    cbc(CipherDirection::Decrypt, key, 1, data + kClearOffset, size - kClearOffset);
    if (std::memcmp(data + kClearOffset, clear, kClearSize) != 0) {
        return false;
    }
    // The first plain block is always the magic string; the file keeps only half of its encryption.
    std::memcpy(data, kMagic, sizeof kMagic);
    return true;
}

bool decryptLegacyPageOne(const MasterKey& key, std::uint8_t* data, std::size_t size)
{
    cbc(CipherDirection::Decrypt, key, 1, data, size);
    return std::memcmp(data, kMagic, sizeof kMagic) == 0;
}

} // namespace

std::size_t headerPageSize(const std::uint8_t* bytes)
{
    return static_cast<std::size_t>(bytes[0]) * 256 + static_cast<std::size_t>(bytes[1]) * 65536;
}

bool isValidPageSize(std::size_t size)
{
    return size >= 512 && size <= 65536 && (size & (size - 1)) == 0;
}

PageKey pageKey(const MasterKey& key, std::uint32_t page)
{
    std::uint8_t input[40];
    std::copy(key.begin(), key.end(), input);
    for (int i = 0; i < 4; ++i) {
        input[32 + i] = static_cast<std::uint8_t>(page >> (8 * i));
    }
    std::memcpy(input + 36, "sAlT", 4);
    return sha256(input, sizeof input);
}

PageIv pageIv(std::uint32_t page)
{
    // Schrage's method for z = 40692 * z mod 2147483399 without overflow in signed 32-bit arithmetic.
    constexpr std::int32_t modulus = 2147483399;
    constexpr std::int32_t multiplier = 40692;
    constexpr std::int32_t quotient = 52774;
    constexpr std::int32_t remainder = 3791;
    std::uint8_t buffer[16];
    auto z = static_cast<std::int32_t>(page + 1);
    for (int step = 0; step < 4; ++step) {
        const std::int32_t q = z / quotient;
        z = multiplier * (z - quotient * q) - remainder * q;
        if (z < 0) {
            z += modulus;
        }
        for (int i = 0; i < 4; ++i) {
            buffer[4 * step + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(z) >> (8 * i));
        }
    }
    return md5(buffer, sizeof buffer);
}

std::optional<PageOneInfo> inspectPageOne(const MasterKey& key, const std::uint8_t* firstBytes)
{
    const std::uint8_t* clear = firstBytes + kClearOffset;
    if (looksLikeClearHeader(clear)) {
        // The first block of the second chain is file bytes 8..15 followed by 24..31.
        std::uint8_t block[kBlock];
        std::memcpy(block, firstBytes + 8, kClearSize);
        std::memcpy(block + kClearSize, firstBytes + 24, kClearSize);
        cbc(CipherDirection::Decrypt, key, 1, block, kBlock);
        if (std::memcmp(block, clear, kClearSize) == 0) {
            return PageOneInfo{PageOneLayout::Current, static_cast<int>(headerPageSize(clear))};
        }
    }
    // A CBC prefix decrypts without the rest of the chain, so two blocks give the magic and page size.
    // A legacy file whose random bytes 16..23 happen to look like a header also ends up here.
    std::uint8_t plain[kInspectedBytes];
    std::memcpy(plain, firstBytes, kInspectedBytes);
    cbc(CipherDirection::Decrypt, key, 1, plain, kInspectedBytes);
    const std::size_t size = headerPageSize(plain + kClearOffset);
    if (std::memcmp(plain, kMagic, sizeof kMagic) == 0 && isValidPageSize(size)) {
        return PageOneInfo{PageOneLayout::Legacy, static_cast<int>(size)};
    }
    return std::nullopt;
}

void encryptPage(const MasterKey& key, std::uint32_t page, PageOneLayout layout, std::uint8_t* data, std::size_t size)
{
    if (page != 1 || layout == PageOneLayout::Legacy) {
        cbc(CipherDirection::Encrypt, key, page, data, size);
        return;
    }
    std::uint8_t clear[kClearSize];
    std::memcpy(clear, data + kClearOffset, kClearSize);
    std::uint8_t first[kBlock];
    std::memcpy(first, data, kBlock);
    cbc(CipherDirection::Encrypt, key, 1, first, kBlock);
    // Bytes 16..end form a chain of their own that starts again from IV(1); its first 8 bytes move to
    // 8..15 and the rest stays in place, while the second half of the first block is dropped.
    cbc(CipherDirection::Encrypt, key, 1, data + kClearOffset, size - kClearOffset);
    std::memcpy(data, first, 8);
    std::memcpy(data + 8, data + kClearOffset, kClearSize);
    std::memcpy(data + kClearOffset, clear, kClearSize);
}

bool decryptPage(const MasterKey& key, std::uint32_t page, std::uint8_t* data, std::size_t size)
{
    if (page != 1) {
        cbc(CipherDirection::Decrypt, key, page, data, size);
        return true;
    }
    const std::vector<std::uint8_t> stored(data, data + size);
    if (looksLikeClearHeader(data + kClearOffset) && decryptCurrentPageOne(key, data, size)) {
        return true;
    }
    std::copy(stored.begin(), stored.end(), data);
    if (decryptLegacyPageOne(key, data, size)) {
        return true;
    }
    std::fill_n(data, sizeof kMagic, std::uint8_t{0});
    return false;
}

} // namespace DbCodec
