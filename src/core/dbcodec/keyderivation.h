#pragma once

#include <QByteArrayView>

#include <array>
#include <cstdint>

// Passphrase to master key of the AES-256 page codec. The key depends on the passphrase bytes alone
// (no salt), so the same passphrase opens every file written with it.
namespace DbCodec {

using MasterKey = std::array<std::uint8_t, 32>;

// At most the first 32 passphrase bytes count. The passphrase is padded to 32 bytes with the fixed
// password padding string of the PDF standard security handler, hashed with SHA-256, and the digest is
// hashed again 4001 times.
MasterKey deriveMasterKey(QByteArrayView passphrase);

} // namespace DbCodec
