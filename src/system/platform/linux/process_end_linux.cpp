/*
 * Asks the process to end with SIGTERM and does not wait.
 */
#include "platform/process_end.h"

#include <QProcess>

void ProcessEnd::askToEnd(QProcess &process)
{
  process.terminate();
}
