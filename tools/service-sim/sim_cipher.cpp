/*
 * Encrypts through OpenSSL's EVP interface under one of two key and IV pairs fixed at build time.
 * The caller picks a pair and hands it to encrypt(), where an empty result means failure: even
 * empty input yields one padded block, 24 characters of Base64.
 */
#include "sim_cipher.h"

#include <memory>

#include <openssl/evp.h>

#include "sim_key_pairs.h"
#include "sim_log.h"

SimCipher::KeyPair SimCipher::replyPair()
{
  return {QByteArrayLiteral(VELKA_SIM_REPLY_AES_KEY), QByteArrayLiteral(VELKA_SIM_REPLY_AES_IV)};
}

SimCipher::KeyPair SimCipher::configPair()
{
  return {QByteArrayLiteral(VELKA_SIM_CONFIG_AES_KEY), QByteArrayLiteral(VELKA_SIM_CONFIG_AES_IV)};
}

QByteArray SimCipher::encrypt(const QByteArray &plain, const KeyPair &pair)
{
  if (pair.key.size() != 16 || pair.iv.size() != 16) {
    qCWarning(lcSim) << "an AES key and IV must be 16 bytes each";
    return {};
  }
  const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  // A 16-byte text gains a whole block of padding and fills all 32 bytes; a 20-byte text also ends
  // at 32, so truncate() below cuts 4 of the 36.
  QByteArray out(plain.size() + 16, '\0'); // padding adds at most one block
  int written = 0;
  int last = 0;
  const auto *key = reinterpret_cast<const unsigned char *>(pair.key.constData());
  const auto *iv = reinterpret_cast<const unsigned char *>(pair.iv.constData());
  auto *dst = reinterpret_cast<unsigned char *>(out.data());
  // EVP pads with PKCS#7 unless told otherwise.
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key, iv) != 1 ||
      EVP_EncryptUpdate(ctx.get(), dst, &written, reinterpret_cast<const unsigned char *>(plain.constData()), int(plain.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), dst + written, &last) != 1) {
    qCWarning(lcSim) << "AES encryption failed";
    return {};
  }
  out.truncate(written + last);
  return out.toBase64();
}
