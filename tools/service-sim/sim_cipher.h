#pragma once

#include <QByteArray>

// The service's encryption of reply envelopes and line configurations: AES-128-CBC with
// PKCS#7 padding under a key and an IV of 16 bytes each, sent as Base64 text.
class SimCipher
{
public:
  struct KeyPair
  {
    QByteArray key;
    QByteArray iv;
  };

  // The pairs of this build's settings (the ones the client is built with).
  static KeyPair replyPair();
  static KeyPair configPair();

  // Base64 of the ciphertext; empty (with a warning) when the pair is not 16 + 16 bytes.
  static QByteArray encrypt(const QByteArray &plain, const KeyPair &pair);
};
