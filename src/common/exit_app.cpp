#include "common/exit_app.h"

#include <QCoreApplication>

#include <cstdio>
#include <stdexcept>

#include "common/nav_key.h"
#include "util/sp_util.h"

QCoro::Task<> exitApp()
{
  try {
    AppContext *context = NavKey::context();
    if (!context) throw std::runtime_error("no screen context: the application root does not exist");
    // A connected core is stopped here once core control exists.
  } catch (const std::exception &e) {
    std::fprintf(stderr, "exitApp: %s\n", e.what());
  }
  SpUtil::close(); // pending profile writes complete before the process ends
  QCoreApplication::exit(0);
  co_return;
}
