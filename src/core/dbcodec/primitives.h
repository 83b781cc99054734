#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The cryptographic building blocks of the page codec, from OpenSSL's EVP interface.
namespace DbCodec {

std::array<std::uint8_t, 32> sha256(const std::uint8_t* data, std::size_t size);
std::array<std::uint8_t, 16> md5(const std::uint8_t* data, std::size_t size);

enum class CipherDirection
{
    Encrypt,
    Decrypt
};

// AES-256 in CBC mode without padding, in place; size is a multiple of 16.
void aes256Cbc(CipherDirection direction, const std::array<std::uint8_t, 32>& key,
               const std::array<std::uint8_t, 16>& iv, std::uint8_t* data, std::size_t size);

} // namespace DbCodec
