// The service's Chinese texts made English: arbitrary UTF-8.
#include <cstddef>
#include <cstdint>

#include <QString>

#include "text/backend_i18n.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  (void)BackendI18n::toEnglish(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
  return 0;
}
