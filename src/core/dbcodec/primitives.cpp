#include "core/dbcodec/primitives.h"

#include <openssl/evp.h>

#include <cstdlib>
#include <memory>

namespace DbCodec {

namespace {

// OpenSSL fails these calls only when memory is exhausted. Going on would write pages under a key that
// was never derived, which no reader could decrypt again, so the process stops instead.
void require(int result)
{
    if (result != 1) {
        std::abort();
    }
}

template <std::size_t Size>
std::array<std::uint8_t, Size> evpDigest(const EVP_MD* type, const std::uint8_t* data, std::size_t size)
{
    std::array<std::uint8_t, Size> out{};
    unsigned int length = 0;
    require(EVP_Digest(data, size, out.data(), &length, type, nullptr));
    return out;
}

} // namespace

std::array<std::uint8_t, 32> sha256(const std::uint8_t* data, std::size_t size)
{
    return evpDigest<32>(EVP_sha256(), data, size);
}

std::array<std::uint8_t, 16> md5(const std::uint8_t* data, std::size_t size)
{
    return evpDigest<16>(EVP_md5(), data, size);
}

void aes256Cbc(CipherDirection direction, const std::array<std::uint8_t, 32>& key,
               const std::array<std::uint8_t, 16>& iv, std::uint8_t* data, std::size_t size)
{
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                                  &EVP_CIPHER_CTX_free);
    if (!context) {
        std::abort();
    }
    const int encrypt = direction == CipherDirection::Encrypt ? 1 : 0;
    require(EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), encrypt));
    require(EVP_CIPHER_CTX_set_padding(context.get(), 0));
    int written = 0;
    require(EVP_CipherUpdate(context.get(), data, &written, data, static_cast<int>(size)));
    int tail = 0;
    require(EVP_CipherFinal_ex(context.get(), data + written, &tail));
}

} // namespace DbCodec
