/*
 * Turns Base64 ciphertext into UTF-8 text and back with AES-CBC through OpenSSL. Decryption runs
 * in a fixed order: Base64 decoding, a block-length check, the cipher, then a UTF-8 check. The
 * helpers throw or return nullopt on bad input, and aesDecrypt() turns each such failure into its
 * input returned unchanged, while aesEncrypt() lets exceptions through. No state is kept between
 * calls apart from a constant lookup table.
 */
#include "data/encrypt_utils.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>

#include <openssl/err.h>
#include <openssl/evp.h>

#include "json/json_log.h"
#include "velka_build_config.h"

namespace {

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The length is in bytes of the UTF-8 key, so a non-ASCII character counts as more than one.
const EVP_CIPHER *cbcFor(qsizetype keyLength)
{
  switch (keyLength) {
  case 16: return EVP_aes_128_cbc();
  case 24: return EVP_aes_192_cbc();
  case 32: return EVP_aes_256_cbc();
  default: throw std::runtime_error("Invalid key length " + std::to_string(keyLength) + " (AES needs 16, 24 or 32 bytes)");
  }
}

// Takes the oldest error of OpenSSL's per-thread queue and clears the rest, so that a later
// failure is not reported with a stale reason. With an empty queue the step name stands alone.
std::string opensslError(const char *step)
{
  const unsigned long code = ERR_get_error();
  char buf[256] = {};
  if (code) ERR_error_string_n(code, buf, sizeof buf);
  ERR_clear_error();
  return std::string(step) + (code ? std::string(": ") + buf : std::string());
}

QByteArray runCipher(bool encrypt, const QByteArray &input, const QByteArray &key, const QByteArray &iv)
{
  const EVP_CIPHER *cipher = cbcFor(key.size());
  if (iv.size() != 16) throw std::runtime_error("Invalid IV length " + std::to_string(iv.size()) + " (AES needs 16 bytes)");
  CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!ctx) throw std::runtime_error(opensslError("EVP_CIPHER_CTX_new"));
  const auto *k = reinterpret_cast<const unsigned char *>(key.constData());
  const auto *v = reinterpret_cast<const unsigned char *>(iv.constData());
  if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, k, v, encrypt ? 1 : 0) != 1) throw std::runtime_error(opensslError("init"));
  // One spare block: PKCS#7 padding adds 1 to 16 bytes, so 16 bytes of plaintext become 32 of
  // ciphertext.
  QByteArray out(input.size() + 16, Qt::Uninitialized);
  int n1 = 0;
  int n2 = 0;
  auto *o = reinterpret_cast<unsigned char *>(out.data());
  if (EVP_CipherUpdate(ctx.get(), o, &n1, reinterpret_cast<const unsigned char *>(input.constData()), int(input.size())) != 1) {
    throw std::runtime_error(opensslError("update"));
  }
  // Final continues where Update stopped. Encrypting 20 bytes gives n1 = 16 and n2 = 16;
  // decrypting holds the last block back until its padding is checked here, so a wrong key usually
  // fails at this step.
  if (EVP_CipherFinal_ex(ctx.get(), o + n1, &n2) != 1) throw std::runtime_error(opensslError("Invalid or corrupted pad block"));
  out.truncate(n1 + n2);
  return out;
}

// Base64 (RFC 4648), standard or URL-safe alphabet, padding optional. Qt's own decoder
// manages about 70 MB/s, which made it the slowest step of a reply by far.
std::optional<QByteArray> decodeBase64(const QByteArray &text)
{
  // Maps each byte value to its 6 bits, or -1 outside both alphabets. It is built once, on first
  // use.
  static const auto table = [] {
    std::array<signed char, 256> t{};
    t.fill(-1);
    const char *alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    t['-'] = 62;
    t['_'] = 63;
    return t;
  }();
  // n becomes the length without padding: "TQ==" goes from 4 to 3 to 2. A remainder of 1 is
  // refused because 6 bits cannot make a byte.
  qsizetype n = text.size();
  if (n % 4 == 0 && n >= 1 && text.at(n - 1) == '=') --n;
  if (n % 4 == 3 && text.at(n - 1) == '=') --n;
  if (n % 4 == 1) return std::nullopt;
  if (text.size() % 4 != 0 && n != text.size()) return std::nullopt; // padding only on a whole quantum
  // A tail of 2 characters yields 1 byte and a tail of 3 yields 2, so "TQ==" needs 0 + 1 bytes.
  QByteArray out((n / 4) * 3 + (n % 4 ? n % 4 - 1 : 0), Qt::Uninitialized);
  const auto *in = reinterpret_cast<const unsigned char *>(text.constData());
  auto *o = reinterpret_cast<unsigned char *>(out.data());
  qsizetype i = 0;
  for (; i + 4 <= n; i += 4) {
    const int a = table[in[i]], b = table[in[i + 1]], c = table[in[i + 2]], d = table[in[i + 3]];
    // A single -1 makes the whole OR negative, so one test covers four characters.
    if ((a | b | c | d) < 0) return std::nullopt;
    // "TWFu" gives 19, 22, 5 and 46, which join to 0x4D616E, the bytes of "Man".
    const uint32_t v = (uint32_t(a) << 18) | (uint32_t(b) << 12) | (uint32_t(c) << 6) | uint32_t(d);
    *o++ = uint8_t(v >> 16);
    *o++ = uint8_t(v >> 8);
    *o++ = uint8_t(v);
  }
  if (const qsizetype rest = n - i; rest >= 2) {
    const int a = table[in[i]], b = table[in[i + 1]], c = rest == 3 ? table[in[i + 2]] : 0;
    if ((a | b | c) < 0) return std::nullopt;
    const uint32_t v = (uint32_t(a) << 18) | (uint32_t(b) << 12) | (uint32_t(c) << 6);
    *o++ = uint8_t(v >> 16);
    if (rest == 3) *o++ = uint8_t(v >> 8);
  }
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

QByteArray EncryptUtils::aesDecrypt(const QByteArray &data, const std::optional<QString> &decKey, const std::optional<QString> &decIv)
{
  try {
    const AesKeyPair pair = configPair();
    const QByteArray key = (decKey ? *decKey : pair.key).toUtf8();
    // Key and IV fall back separately, so a caller may override just one of them.
    const QByteArray iv = (decIv ? *decIv : pair.iv).toUtf8();
    if (data.isEmpty()) throw std::runtime_error("FormatException: Invalid Base64 input (empty)");
    const auto decoded = decodeBase64(data);
    if (!decoded) throw std::runtime_error("FormatException: Invalid Base64 input");
    if (decoded->size() % 16 != 0) {
      throw std::runtime_error("Input data length " + std::to_string(decoded->size()) + " is not a multiple of the block size 16");
    }
    QByteArray plain = runCipher(false, *decoded, key, iv);
    // A wrong key can produce acceptable padding by chance; this keeps such output from passing as
    // text.
    if (!plain.isValidUtf8()) throw std::runtime_error("FormatException: Invalid UTF-8 in the plaintext");
    return plain;
  } catch (const std::exception &e) {
    qCDebug(lcJson).noquote() << "aes decode error:" << e.what();
    return data;
  }
}

// Throws on a key or IV of the wrong length, unlike aesDecrypt().
QByteArray EncryptUtils::aesEncrypt(const QByteArray &plaintext, const AesKeyPair &pair)
{
  return runCipher(true, plaintext, pair.key.toUtf8(), pair.iv.toUtf8()).toBase64();
}
