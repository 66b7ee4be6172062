#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

struct AesKeyPair
{
  QString key;
  QString iv;
};

// AES-CBC with PKCS#7 padding over Base64 text, as the service sends replies and line
// configurations. The key length picks AES-128/192/256 (the service uses 16 characters).
class EncryptUtils
{
public:
  // Line configurations (the default pair of aesDecrypt).
  static AesKeyPair configPair();
  // Every reply body of the service.
  static AesKeyPair replyPair();

  // The UTF-8 plaintext of Base64 ciphertext, or data unchanged on any failure (which is
  // logged as "aes decode error:" to the debug log). Each given half replaces that half of
  // the configuration pair. Texts stay UTF-8 bytes here: the JSON parser takes them as they are.
  static QByteArray aesDecrypt(const QByteArray &data, const std::optional<QString> &decKey = std::nullopt,
                               const std::optional<QString> &decIv = std::nullopt);

  // The inverse, for the service simulator and tests: Base64 of the ciphertext.
  static QByteArray aesEncrypt(const QByteArray &plaintext, const AesKeyPair &pair);
};
