/*
 * Supplies an empty extension, so name() yields plain "velka_core" here.
 */
#include "platform/velka_core_name.h"

QString VelkaCoreName::ext()
{
  return QString();
}
