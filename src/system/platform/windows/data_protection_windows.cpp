/*
 * Seals and opens byte arrays through one helper, run(), whose flag picks the direction; a failed
 * call becomes a std::runtime_error, and the QString argument is ignored.
 */
#include "platform/data_protection.h"

#include <stdexcept>

#include <windows.h>
#include <wincrypt.h>

// DPAPI, per user: the blob opens only for the same user on the same computer.

namespace {
QByteArray run(bool protect, const QByteArray &in)
{
  DATA_BLOB input;
  input.pbData = reinterpret_cast<BYTE *>(const_cast<char *>(in.constData()));
  input.cbData = DWORD(in.size());
  DATA_BLOB output = {};
  // With UI forbidden, a call that would need a prompt fails instead of waiting for the user.
  const BOOL ok = protect ? CryptProtectData(&input, L"velka", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output)
                          : CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output);
  if (!ok) throw std::runtime_error(protect ? "CryptProtectData failed" : "CryptUnprotectData failed");
  // Copies the bytes, since the buffer DPAPI allocated is freed next.
  QByteArray result(reinterpret_cast<const char *>(output.pbData), int(output.cbData));
  LocalFree(output.pbData);
  return result;
}
} // namespace

QByteArray DataProtection::protect(const QByteArray &plain, const QString &)
{
  return run(true, plain);
}

QByteArray DataProtection::unprotect(const QByteArray &sealed, const QString &)
{
  return run(false, sealed);
}
