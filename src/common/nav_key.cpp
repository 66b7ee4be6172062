/*
 * Keeps one process-wide context pointer, not owned here and null until set.
 */
#include "common/nav_key.h"

namespace {
AppContext *g_context = nullptr;
}

AppContext *NavKey::context()
{
  return g_context;
}

void NavKey::setContext(AppContext *context)
{
  g_context = context;
}
