/*
 * Wipes the key bytes when the shared state is destroyed.
 */
#include "core/dbcodec/codecstate.h"

#include <openssl/crypto.h>

namespace DbCodec {

CodecState::~CodecState()
{
    if (key) {
        OPENSSL_cleanse(key->data(), key->size());
    }
}

} // namespace DbCodec
