#include "state/exit_app.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

#include "state/prefs_store.h"

QCoro::Task<> exitApp(StopBeforeExit stop)
{
  try {
    if (stop) co_await stop();
  } catch (const std::exception &e) {
    std::fprintf(stderr, "exitApp: %s\n", e.what());
  }
  PrefsStore::close(); // pending profile writes complete before the process ends
  QCoreApplication::exit(0);
}
