#pragma once

#include <QByteArray>
#include <QFile>

#include <memory>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include "test_support.h"

// Signs as the project's signing step does, with OpenSSL's signing calls (never through the
// client's check): with the test update key (the private half of the key the build trusts by
// default), or with a key of the test's own.
namespace UpdateSigner {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

inline Key testKey()
{
  QFile pem(fixturePath(QStringLiteral("update/test-update-key.pem")));
  if (!pem.open(QIODevice::ReadOnly)) return Key(nullptr, &EVP_PKEY_free);
  const QByteArray text = pem.readAll();
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(text.constData(), int(text.size())), &BIO_free);
  return Key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
}

inline Key newKey()
{
  return Key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free);
}

// The 64-byte Ed25519 signature of data; empty when signing failed.
inline QByteArray sign(EVP_PKEY *key, const QByteArray &data)
{
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  QByteArray signature(64, '\0');
  std::size_t size = std::size_t(signature.size());
  if (!key || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key) != 1) return {};
  if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char *>(signature.data()), &size,
                     reinterpret_cast<const unsigned char *>(data.constData()), std::size_t(data.size())) != 1)
    return {};
  signature.resize(qsizetype(size));
  return signature;
}

inline QByteArray signWithTestKey(const QByteArray &data)
{
  const Key key = testKey();
  return sign(key.get(), data);
}

} // namespace UpdateSigner
