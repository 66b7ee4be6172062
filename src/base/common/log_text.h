#pragma once

#include <QString>

// Text from outside (the service, the core) as one log fragment of bounded size: line breaks
// and other control characters escaped, so that it cannot forge a log line, and cut after
// maxChars characters with a note of how many were left out.
namespace LogText {

QString bounded(const QString &text, qsizetype maxChars = 300);
std::string bounded(const std::string &utf8, qsizetype maxChars = 300);

} // namespace LogText
