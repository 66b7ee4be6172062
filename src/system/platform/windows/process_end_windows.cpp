#include "platform/process_end.h"

#include <QProcess>

void ProcessEnd::askToEnd(QProcess &process)
{
  // terminate() would post WM_CLOSE, which a console core ignores: the tunnel would stay up.
  process.kill();
}
