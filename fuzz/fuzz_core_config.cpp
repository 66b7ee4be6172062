// The configuration migration and preparation: an arbitrary JSON object as a line's
// configuration, in smart and in global mode.
#include <cstddef>
#include <cstdint>
#include <exception>

#include <QByteArray>

#include <nlohmann/json.hpp>

#include "core/core_config.h"
#include "core/singbox_compat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  Json config = Json::parse(data, data + size, nullptr, false);
  if (config.is_discarded() || !config.is_object()) return 0;
  try {
    SingboxCompat::migrateLegacySpecialOutbounds(config);
  } catch (const std::exception &) {
  }
  const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
  for (const bool global : {false, true}) {
    CoreConfig::Options options;
    options.isGlobal = global;
    options.ruleSetFolder = QStringLiteral("/nonexistent/srs");
    options.portProbe = [] { return 9090; };
    try {
      (void)CoreConfig::handleConfig(text, options);
    } catch (const std::exception &) {
    }
  }
  return 0;
}
