#pragma once

#include <QString>

// The text form of a credential at rest: "sealed:v1:" followed by the Base64 of the
// platform-protected UTF-8 bytes. Plain texts (no marker) are taken as they are.
namespace CredentialSeal {

inline constexpr const char *marker = "sealed:";
inline constexpr const char *v1 = "sealed:v1:";

bool isSealed(const QString &text);
// Throws std::runtime_error when the platform cannot seal.
QString seal(const QString &plain, const QString &storeDir);
// A plain text comes back unchanged; a sealed one opened. Throws std::runtime_error when a
// sealed text does not open (another user or computer, a lost key, an unknown version).
QString unseal(const QString &text, const QString &storeDir);

} // namespace CredentialSeal
