// AES-128-CBC on OpenSSL, built as the loadable module "trovu_crypto".
#include "protocol/CipherModule.h"

#include <openssl/evp.h>

#include <memory>
#include <type_traits>

// Returns 1 on success and 0 on any failure, and outLength is set only on success. With OpenSSL's
// default padding, encryption can add up to a full 16-byte block, so out must have room for
// inLength plus 16.
extern "C" __attribute__((visibility("default"))) int trovu_aes128_cbc(int encrypt, const unsigned char* key,
                                                                      const unsigned char* iv, const unsigned char* in,
                                                                      int inLength, unsigned char* out,
                                                                      int* outLength) {
    // The unique_ptr deleter frees the context on every return path.
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx) return 0;
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key, iv, encrypt ? 1 : 0) != 1) return 0;
    int len1 = 0;
    int len2 = 0;
    if (EVP_CipherUpdate(ctx.get(), out, &len1, in, inLength) != 1) return 0;
    // Final writes the padded last block after the bytes Update produced. On decryption it fails
    // when the padding is malformed.
    if (EVP_CipherFinal_ex(ctx.get(), out + len1, &len2) != 1) return 0;
    *outLength = len1 + len2;
    return 1;
}

// The function's type is the one Crypto looks up.
static_assert(std::is_same_v<decltype(&trovu_aes128_cbc), Aes128CbcFunction>);
