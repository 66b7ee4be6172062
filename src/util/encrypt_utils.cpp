/*
 * Encrypts and decrypts texts with AES in CBC mode, carrying the ciphertext as Base64. Both
 * directions share runCipher, which checks the key and IV lengths, runs OpenSSL and throws on
 * failure. aesEncrypt lets such an exception through, while aesDecrypt catches it, logs it and
 * returns its input.
 */
#include "util/encrypt_utils.h"

#include <memory>
#include <stdexcept>

#include <openssl/err.h>
#include <openssl/evp.h>

#include "json/json_log.h"
#include "velka_build_config.h"

namespace {

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The key's length in bytes picks the AES variant; no other length is padded or cut to fit.
const EVP_CIPHER *cbcFor(qsizetype keyLength)
{
  switch (keyLength) {
  case 16: return EVP_aes_128_cbc();
  case 24: return EVP_aes_192_cbc();
  case 32: return EVP_aes_256_cbc();
  default: throw std::runtime_error("Invalid key length " + std::to_string(keyLength) + " (AES needs 16, 24 or 32 bytes)");
  }
}

std::string opensslError(const char *step)
{
  const unsigned long code = ERR_get_error();
  char buf[256] = {};
  if (code) ERR_error_string_n(code, buf, sizeof buf);
  // Takes the oldest queued error and drops the rest, so a later failure does not report a
  // leftover of this one.
  ERR_clear_error();
  return std::string(step) + (code ? std::string(": ") + buf : std::string());
}

QByteArray runCipher(bool encrypt, const QByteArray &input, const QByteArray &key, const QByteArray &iv)
{
  const EVP_CIPHER *cipher = cbcFor(key.size());
  // OpenSSL takes the IV as a bare pointer and reads 16 bytes from it, so the length has to be
  // checked here.
  if (iv.size() != 16) throw std::runtime_error("Invalid IV length " + std::to_string(iv.size()) + " (AES needs 16 bytes)");
  // The smart pointer frees the context on each way out, the throws included.
  CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx) throw std::runtime_error(opensslError("EVP_CIPHER_CTX_new"));
  const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
  const auto *v = reinterpret_cast<const unsigned char *>(iv.constData());
  if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, k, v, encrypt ? 1 : 0) != 1) throw std::runtime_error(opensslError("init"));
  // Padding adds 1 to 16 bytes, so one extra block is enough: 16 bytes of plaintext become 32.
  QByteArray out(input.size() + 16, Qt::Uninitialized);
  int n1 = 0;
  int n2 = 0;
  auto *o = reinterpret_cast<unsigned char *>(out.data());
  if (EVP_CipherUpdate(ctx.get(), o, &n1, reinterpret_cast<const unsigned char *>(input.constData()), int(input.size())) != 1) {
    throw std::runtime_error(opensslError("update"));
  }
  // When decrypting, this step checks and strips the padding; a wrong key usually shows up here.
  if (EVP_CipherFinal_ex(ctx.get(), o + n1, &n2) != 1) throw std::runtime_error(opensslError("Invalid or corrupted pad block"));
  // Decrypting 32 bytes that hold a 20-byte text gives n1 = 16 and n2 = 4, so 20 bytes remain.
  out.truncate(n1 + n2);
  return out;
}

} // namespace

AesKeyPair EncryptUtils::configPair()
{
  return {QString::fromLatin1(BuildConfig::configAesKey), QString::fromLatin1(BuildConfig::configAesIv)};
}

AesKeyPair EncryptUtils::replyPair()
{
  return {QString::fromLatin1(BuildConfig::replyAesKey), QString::fromLatin1(BuildConfig::replyAesIv)};
}

// A missing key or IV is taken from configPair, each on its own. A caller sees no exception on
// failure: data comes back as it was.
QByteArray EncryptUtils::aesDecrypt(const QByteArray &data, const std::optional<QString> &decKey, const std::optional<QString> &decIv)
{
  try {
    const AesKeyPair pair = configPair();
    // Lengths count after UTF-8 encoding: 32 ASCII characters make a 32-byte key, but a character
    // beyond ASCII takes more than one byte.
    const QByteArray key = (decKey ? *decKey : pair.key).toUtf8();
    const QByteArray iv = (decIv ? *decIv : pair.iv).toUtf8();
    if (data.isEmpty()) throw std::runtime_error("FormatException: Invalid Base64 input (empty)");
    // Without the abort flag, Qt would skip illegal characters and decode the rest.
    const auto decoded = QByteArray::fromBase64Encoding(data, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) throw std::runtime_error("FormatException: Invalid Base64 input");
    if (decoded.decoded.size() % 16 != 0) {
      throw std::runtime_error("Input data length " + std::to_string(decoded.decoded.size()) + " is not a multiple of the block size 16");
    }
    QByteArray plain = runCipher(false, decoded.decoded, key, iv);
    // A wrong key can by chance leave valid padding; the UTF-8 check catches most such garbage.
    if (!plain.isValidUtf8()) throw std::runtime_error("FormatException: Invalid UTF-8 in the plaintext");
    return plain;
  } catch (const std::exception &e) {
    qCDebug(lcJson).noquote() << "aes decode error:" << e.what();
    return data;
  }
}

QByteArray EncryptUtils::aesEncrypt(const QByteArray &plaintext, const AesKeyPair &pair)
{
  return runCipher(true, plaintext, pair.key.toUtf8(), pair.iv.toUtf8()).toBase64();
}
