// What the tunnel service reads from a client: a configuration's text, checked before the core
// sees it. Anything may be refused, only with the check's own refusal; what passes passes again
// unchanged (the check's rewriting is stable), so that no second look can see something else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include "core/core_config_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
  const CoreConfigCheck::Policy policy{QStringLiteral("/usr/lib/velka/data/resources/assets/core/srs"), false};
  Json checked;
  try {
    checked = CoreConfigCheck::checked(text, policy);
  } catch (const CoreConfigRefused &) {
    return 0;
  }
  if (CoreConfigCheck::checked(checked, policy).dump() != checked.dump()) std::abort();
  return 0;
}
