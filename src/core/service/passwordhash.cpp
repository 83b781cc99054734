/*
 * Hashes the password's UTF-8 bytes with SHA-256 through OpenSSL's digest calls and writes the
 * digest as lowercase hex; if any step fails, it returns a non-zero code instead.
 */
#include "core/service/passwordhash.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <memory>

int HashPassword(const QString& password, QString& hash)
{
    const QByteArray bytes = password.toUtf8();
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1
        || EVP_DigestUpdate(context.get(), bytes.constData(), static_cast<size_t>(bytes.size())) != 1
        || EVP_DigestFinal_ex(context.get(), digest, &length) != 1) {
        const unsigned long code = ERR_get_error();
        // The top bit is masked so an OpenSSL error code stays a positive int; an empty error
        // queue still gives 1, so every failure is non-zero.
        return code != 0 ? static_cast<int>(code & 0x7fffffff) : 1;
    }
    hash =
        QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), static_cast<qsizetype>(length)).toHex());
    return 0;
}
