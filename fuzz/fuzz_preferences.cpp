// The stored profile with sealed values: arbitrary JSON read as the profile; sealed credentials
// that do not open are dropped, never taken for others.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>

#include <QStringList>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include "state/credential_seal.h"
#include "state/global.h"
#include "state/prefs_store.h"

namespace {
QTemporaryDir *g_home = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  // A profile folder of its own, with a seal key made once.
  g_home = new QTemporaryDir;
  setenv("XDG_CONFIG_HOME", g_home->path().toLocal8Bit().constData(), 1);
  (void)CredentialSeal::seal(QStringLiteral("seed"), PrefsStore::storeDir());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  const Json stored = Json::parse(data, data + size, nullptr, false);
  if (stored.is_discarded()) return 0;
  QStringList dropped;
  try {
    (void)Global::fromStoredForm(stored, &dropped);
  } catch (const std::exception &) {
  }
  const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
  if (CredentialSeal::isSealed(text)) {
    try {
      (void)CredentialSeal::unseal(text, PrefsStore::storeDir());
    } catch (const std::exception &) {
    }
  }
  return 0;
}
