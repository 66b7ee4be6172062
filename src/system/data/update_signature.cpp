/*
 * Judges an update package in a fixed order: the sizes of key and signature, then the file's
 * opening and length, and last the Ed25519 verification by OpenSSL. The first step to fail decides
 * the verdict, so a 31-byte key gives badKey even when the file is missing.
 */
#include "data/update_signature.h"

#include <QFile>

#include <memory>

#include <openssl/evp.h>

#include "velka_build_config.h"

namespace UpdateSignature {

QByteArray builtInKey()
{
  return QByteArray::fromBase64(QByteArray(BuildConfig::updatePublicKey));
}

Verdict check(const QString &path, qint64 length, const QByteArray &signature, const QByteArray &publicKey)
{
  if (publicKey.size() != 32) return Verdict::badKey;
  if (signature.size() != 64) return Verdict::noSignature;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return Verdict::unreadable;
  // A negative length must stop here: cast to size_t below, -1 would become a huge count.
  if (length < 0 || file.size() != length) return Verdict::wrongLength;

  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char *>(publicKey.constData()), 32),
      &EVP_PKEY_free);
  if (!key) return Verdict::badKey;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  // The digest type stays null because Ed25519 does its own hashing.
  if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return Verdict::badKey;

  // Ed25519 signs the message whole (OpenSSL 3.0 has no prehashed form): the file is mapped, not
  // copied. An empty file maps to nothing; it is verified as the empty message.
  static const unsigned char empty = 0;
  const unsigned char *data = &empty;
  if (length > 0) {
    // The mapping lasts until file is destroyed, so data stays valid through the verification.
    data = file.map(0, length);
    if (!data) return Verdict::unreadable;
  }
  const int verified = EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                                        std::size_t(signature.size()), data, std::size_t(length));
  // A mismatch gives 0 and other errors may be negative, so a plain truth test would accept some
  // failures.
  return verified == 1 ? Verdict::good : Verdict::badSignature;
}

const char *verdictName(Verdict verdict)
{
  switch (verdict) {
  case Verdict::good:
    return "good";
  case Verdict::unreadable:
    return "unreadable";
  case Verdict::wrongLength:
    return "wrong length";
  case Verdict::noSignature:
    return "no signature";
  case Verdict::badSignature:
    return "bad signature";
  case Verdict::badKey:
    return "bad key";
  }
  return "unknown";
}

} // namespace UpdateSignature
