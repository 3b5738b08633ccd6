#pragma once
// What Crypto asks of the cipher library. The working one (AES on OpenSSL) is the module
// "trovu_crypto" (src/protocol/cipher), loaded on the first encryption or decryption, so a
// start does not load libcrypto.

// AES-128-CBC with PKCS#7 padding: 16 key bytes, 16 IV bytes; out has room for inLength + 16
// bytes. 1 with *outLength set, 0 when the bytes do not encrypt or decrypt.
extern "C" using Aes128CbcFunction = int (*)(int encrypt, const unsigned char* key, const unsigned char* iv,
                                            const unsigned char* in, int inLength, unsigned char* out, int* outLength);
inline constexpr char kAes128CbcSymbol[] = "trovu_aes128_cbc";
