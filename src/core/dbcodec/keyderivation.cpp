/*
 * Turns a passphrase into the master key: one 32-byte block of passphrase and padding, hashed,
 * then rehashed a fixed number of rounds.
 */
#include "core/dbcodec/keyderivation.h"

#include "core/dbcodec/primitives.h"

#include <openssl/crypto.h>

#include <algorithm>

namespace DbCodec {

namespace {

constexpr std::array<std::uint8_t, 32> kPadding = {0x28, 0xBF, 0x4E, 0x5E, 0x4E, 0x75, 0x8A, 0x41, 0x64, 0x00, 0x4E,
                                                   0x56, 0xFF, 0xFA, 0x01, 0x08, 0x2E, 0x2E, 0x00, 0xB6, 0xD0, 0x68,
                                                   0x3E, 0x80, 0x2F, 0x0C, 0xA9, 0xFE, 0x64, 0x53, 0x69, 0x7A};

// Every codec release since AES-256 was added uses this fixed count; the files carry no parameter.
constexpr int kHashRounds = 4001;

} // namespace

MasterKey deriveMasterKey(QByteArrayView passphrase)
{
    // A 10-byte passphrase gives used = 10 and takes padding bytes 0..21; one of 40 bytes gives
    // used = 32 and takes no padding.
    const auto used = static_cast<std::size_t>(std::min<qsizetype>(passphrase.size(), 32));
    std::array<std::uint8_t, 32> block{};
    std::copy_n(reinterpret_cast<const std::uint8_t*>(passphrase.data()), used, block.begin());
    std::copy_n(kPadding.begin(), block.size() - used, block.begin() + used);

    MasterKey digest = sha256(block.data(), block.size());
    for (int round = 0; round < kHashRounds; ++round) {
        digest = sha256(digest.data(), digest.size());
    }
    // The block holds passphrase bytes, so it is wiped before returning.
    OPENSSL_cleanse(block.data(), block.size());
    return digest;
}

} // namespace DbCodec
