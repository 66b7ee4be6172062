/*
 * Keeps one plain pointer without owning it, so the context must be cleared before its object
 * dies.
 */
#include "common/nav_key.h"

#include "common/app_context.h"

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

UiHost *NavKey::ui()
{
  return g_context ? &g_context->ui() : nullptr;
}
