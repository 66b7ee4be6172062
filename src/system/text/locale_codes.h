#pragma once

#include <QString>

// Language and region codes as the service expects them: deprecated subtags replaced by
// their preferred values (IANA Language Subtag Registry).
namespace LocaleCodes {
QString preferredLanguage(const QString &language); // "iw" -> "he", "aam" -> "aas"
QString preferredRegion(const QString &region);     // "DD" -> "DE"
} // namespace LocaleCodes
