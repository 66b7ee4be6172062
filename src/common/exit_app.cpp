#include "common/exit_app.h"

#include <QCoreApplication>

#include <cstdio>
#include <stdexcept>

#include "common/app_context.h"
#include "common/nav_key.h"
#include "logic/node_logic.h"
#include "util/native_util.h"
#include "util/sp_util.h"

QCoro::Task<> exitApp()
{
  try {
    AppContext *context = NavKey::context();
    if (!context) throw std::runtime_error("no screen context: the application root does not exist");
    NodeLogic *node = context->nodeLogic();
    if (!node) throw std::runtime_error("no connection controller");
    // Only a connected core is stopped here; connecting or disconnecting ends with the process.
    if (node->coreStatus() == CoreStatus::connected) co_await NativeUtil::stopVPN();
  } catch (const std::exception &e) {
    std::fprintf(stderr, "exitApp: %s\n", e.what());
  }
  SpUtil::close(); // pending profile writes complete before the process ends
  QCoreApplication::exit(0);
  co_return;
}
