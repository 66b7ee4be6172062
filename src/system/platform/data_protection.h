#pragma once

#include <QByteArray>
#include <QString>

// The platform's per-user data protection: only the same user on the same computer can
// unprotect what was protected. Windows uses DPAPI; Linux AES-256-GCM with a random key
// kept in a file readable only by the user, in storeDir. Both throw std::runtime_error.
namespace DataProtection {
QByteArray protect(const QByteArray &plain, const QString &storeDir);
QByteArray unprotect(const QByteArray &sealed, const QString &storeDir);
} // namespace DataProtection
