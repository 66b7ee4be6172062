/*
 * Seals values with AES-256-GCM under a key kept as a file in the caller's store directory, and
 * opens them again. Sealing creates the key when there is none yet; opening only reads it, so a
 * missing key is an error there. Both directions rely on the same three sizes to find the nonce,
 * the ciphertext and the tag in a blob. Failures to seal or open are thrown as std::runtime_error.
 */
#include "platform/data_protection.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <memory>
#include <optional>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/rand.h>

// Sealed blob: 12-byte nonce | ciphertext | 16-byte GCM tag, under a random 256-bit key
// kept in "seal.key" (mode 0600) beside the preferences.

namespace {

constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

QString keyPath(const QString &storeDir)
{
  return QDir(storeDir).filePath(QStringLiteral("seal.key"));
}

// Nothing means that the file does not exist, which lets the sealing side create a key. A file
// that cannot be opened, or is not exactly 32 bytes long, throws instead.
std::optional<QByteArray> readKey(const QString &path)
{
  QFile f(path);
  if (!f.exists()) return std::nullopt;
  if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read the sealing key " + path.toStdString());
  QByteArray key = f.readAll();
  if (key.size() != kKeySize) throw std::runtime_error("the sealing key " + path.toStdString() + " is damaged");
  return key;
}

QByteArray createKey(const QString &storeDir)
{
  QDir().mkpath(storeDir);
  const QString path = keyPath(storeDir);
  QByteArray key(kKeySize, Qt::Uninitialized);
  if (RAND_bytes(reinterpret_cast<unsigned char *>(key.data()), kKeySize) != 1) throw std::runtime_error("no random bytes for the sealing key");
  // The key is written under a temporary name and renamed only after fsync, so a half-written key
  // does not appear as seal.key.
  const QByteArray tmp = QFile::encodeName(path + QStringLiteral(".new"));
  const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot create the sealing key in " + storeDir.toStdString());
  ::fchmod(fd, 0600);
  // A short write counts as a failure too: the rename is then skipped and the temporary file
  // removed.
  const bool ok = ::write(fd, key.constData(), size_t(kKeySize)) == kKeySize && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok || ::rename(tmp.constData(), QFile::encodeName(path).constData()) != 0) {
    ::unlink(tmp.constData());
    throw std::runtime_error("cannot write the sealing key in " + storeDir.toStdString());
  }
  return key;
}

QByteArray keyForSealing(const QString &storeDir)
{
  const QString path = keyPath(storeDir);
  try {
    if (auto key = readKey(path)) return *key;
  } catch (const std::runtime_error &) {
    // A damaged key can unseal nothing any more; keep it aside for inspection and start a new one.
    QFile::rename(path, path + QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
  }
  return createKey(storeDir);
}

using Ctx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

} // namespace

QByteArray DataProtection::protect(const QByteArray &plain, const QString &storeDir)
{
  const QByteArray key = keyForSealing(storeDir);
  // GCM ciphertext is as long as its input, so 100 bytes of plain text give 12 + 100 + 16 = 128
  // bytes.
  QByteArray out(kNonceSize + plain.size() + kTagSize, Qt::Uninitialized);
  auto *o = reinterpret_cast<unsigned char *>(out.data());
  // A nonce must not repeat under the same key, so each call draws a new one and stores it in
  // front for unprotect.
  if (RAND_bytes(o, kNonceSize) != 1) throw std::runtime_error("no random bytes for sealing");
  Ctx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int len = 0;
  int fin = 0;
  // The order counts: the cipher first, then the nonce length, then key and nonce. The tag exists
  // only after the final call.
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
      || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1
      || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char *>(key.constData()), o) != 1
      || EVP_EncryptUpdate(ctx.get(), o + kNonceSize, &len, reinterpret_cast<const unsigned char *>(plain.constData()), int(plain.size())) != 1
      || EVP_EncryptFinal_ex(ctx.get(), o + kNonceSize + len, &fin) != 1
      || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, o + kNonceSize + len + fin) != 1) {
    throw std::runtime_error("sealing failed");
  }
  return out;
}

QByteArray DataProtection::unprotect(const QByteArray &sealed, const QString &storeDir)
{
  const auto key = readKey(keyPath(storeDir));
  if (!key) throw std::runtime_error("the sealing key is missing");
  // An empty value seals to 28 bytes; anything shorter would make cipherLen negative.
  if (sealed.size() < kNonceSize + kTagSize) throw std::runtime_error("the sealed value is truncated");
  const auto *s = reinterpret_cast<const unsigned char *>(sealed.constData());
  const int cipherLen = int(sealed.size()) - kNonceSize - kTagSize;
  QByteArray plain(cipherLen, Qt::Uninitialized);
  auto *p = reinterpret_cast<unsigned char *>(plain.data());
  Ctx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  int len = 0;
  int fin = 0;
  QByteArray tag = sealed.right(kTagSize);
  // The decrypted bytes are unverified until the final call has compared the tag, so the tag is
  // set before it. On a mismatch the exception keeps those bytes from the caller.
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
      || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1
      || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char *>(key->constData()), s) != 1
      || EVP_DecryptUpdate(ctx.get(), p, &len, s + kNonceSize, cipherLen) != 1
      || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1
      || EVP_DecryptFinal_ex(ctx.get(), p + len, &fin) != 1) {
    throw std::runtime_error("the sealed value does not open with this user's key");
  }
  plain.truncate(len + fin);
  return plain;
}
