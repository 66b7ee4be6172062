/*
 * Appends the platform's ext() to the base name all platforms share.
 */
#include "platform/velka_core_name.h"

QString VelkaCoreName::name()
{
  return QStringLiteral("velka_core") + ext();
}
