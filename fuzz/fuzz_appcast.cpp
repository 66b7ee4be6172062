// The update feed reader: arbitrary bytes as the appcast, then the choice of the newest release.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "data/appcast.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  const Appcast::Result result = Appcast::parse(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
  (void)Appcast::newest(result.items, QStringLiteral("windows"), QStringLiteral("1.0.0"), QStringLiteral("1"));
  for (const Appcast::Item &item : result.items)
    (void)Appcast::plainText(item.description);
  return 0;
}
