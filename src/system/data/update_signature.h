#pragma once

#include <QByteArray>
#include <QString>

// Whether a downloaded update package is the one the project signed: its length is the one the
// feed gives, and its Ed25519 signature over the whole file verifies with the update key. Nothing
// else about a package is trusted: not its address, not its name, not the server it came from.
namespace UpdateSignature {

enum class Verdict {
  good,
  unreadable,   // the file cannot be opened or read
  wrongLength,  // its size is not the feed's
  noSignature,  // the feed gave none, or not 64 bytes
  badSignature, // it does not verify: another file, or signed with another key
  badKey,       // the key is not a 32-byte Ed25519 public key
};

// The key the build was made with (the VELKA_UPDATE_PUBLIC_KEY setting), decoded.
QByteArray builtInKey();

// Checks the file at path against the feed's length and signature with publicKey (32 raw bytes).
Verdict check(const QString &path, qint64 length, const QByteArray &signature, const QByteArray &publicKey = builtInKey());

// The verdict for the log ("good", "wrong length", ...).
const char *verdictName(Verdict verdict);

} // namespace UpdateSignature
