#include "state/credential_seal.h"

#include <stdexcept>

#include "platform/data_protection.h"

bool CredentialSeal::isSealed(const QString &text)
{
  return text.startsWith(QLatin1String(marker));
}

QString CredentialSeal::seal(const QString &plain, const QString &storeDir)
{
  return QLatin1String(v1) + QString::fromLatin1(DataProtection::protect(plain.toUtf8(), storeDir).toBase64());
}

QString CredentialSeal::unseal(const QString &text, const QString &storeDir)
{
  if (!isSealed(text)) return text;
  if (!text.startsWith(QLatin1String(v1)))
    throw std::runtime_error("unknown sealed form " + text.section(QLatin1Char(':'), 0, 1).toStdString());
  const auto bytes = QByteArray::fromBase64Encoding(text.mid(int(qstrlen(v1))).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!bytes) throw std::runtime_error("a sealed value is not valid Base64");
  return QString::fromUtf8(DataProtection::unprotect(bytes.decoded, storeDir));
}
