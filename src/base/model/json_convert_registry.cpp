/*
 * Expands the compile-time record list into strings, keeping its order, each time the names are
 * asked for.
 */
#include "model/json_convert_registry.h"

namespace JsonConvert {

namespace {
template<class... X> QStringList namesOf(TypeList<X...>)
{
  return {QString::fromLatin1(X::typeName)...};
}
} // namespace

QStringList registeredNames()
{
  return namesOf(JsonConvertClassCollection{});
}

} // namespace JsonConvert
