#include "ui/frame/navigator.h"

#include <QStackedLayout>

#include "ui/frame/window_frame.h"
#include "ui/kit/tab_stops.h"
#include "ui/kit/ui_log.h"

Navigator::Navigator(RouteFactory factory, QWidget *parent)
    : QWidget(parent), _factory(std::move(factory)), _stack(new QStackedLayout(this))
{
  _stack->setContentsMargins(0, 0, 0, 0);
}

void Navigator::setInitialPage(QWidget *page)
{
  // Deletes at once, so this must not be called from code running inside one of these pages.
  // Entries hold guarded pointers: a page already destroyed elsewhere is null here, and deleting
  // it does nothing.
  for (const Entry &entry : std::as_const(_entries))
    delete entry.page;
  _entries = {Entry{QString(), page}};
  _stack->addWidget(page);
  _show();
}

QWidget *Navigator::_build(const QString &name)
{
  QWidget *page = _factory ? _factory(name) : nullptr;
  if (!page) {
    qCWarning(lcUi) << "no route named" << name;
    return nullptr;
  }
  // The layout makes the page a child of this widget, which then owns it.
  _stack->addWidget(page);
  return page;
}

bool Navigator::push(const QString &name)
{
  QWidget *page = _build(name);
  if (!page) return false;
  _entries.append({name, page});
  _show();
  return true;
}

bool Navigator::replace(const QString &name)
{
  QWidget *page = _build(name);
  if (!page) return false;
  // On an empty history this acts as push.
  if (!_entries.isEmpty()) {
    Entry old = _entries.takeLast();
    // Deferred, because the call may come from a handler of the page being removed.
    if (old.page) old.page->deleteLater();
  }
  _entries.append({name, page});
  _show();
  return true;
}

bool Navigator::resetTo(const QString &name)
{
  QWidget *page = _build(name);
  if (!page) return false;
  for (const Entry &entry : std::as_const(_entries)) {
    if (entry.page) entry.page->deleteLater();
  }
  _entries = {Entry{name, page}};
  _show();
  return true;
}

bool Navigator::pop()
{
  if (!canPop()) return false;
  Entry old = _entries.takeLast();
  if (old.page) old.page->deleteLater();
  _show();
  return true;
}

void Navigator::rebuild()
{
  for (Entry &entry : _entries) {
    if (entry.name.isEmpty()) continue; // the initial page has no route to build it again
    QWidget *page = _build(entry.name);
    // A route that fails to build keeps its old page.
    if (!page) continue;
    if (entry.page) entry.page->deleteLater();
    entry.page = page;
  }
  _show();
}

QString Navigator::currentRoute() const
{
  return _entries.isEmpty() ? QString() : _entries.last().name;
}

QWidget *Navigator::currentPage() const
{
  return _entries.isEmpty() ? nullptr : _entries.last().page.data();
}

QStringList Navigator::history() const
{
  QStringList names;
  for (const Entry &entry : _entries)
    names << entry.name;
  return names;
}

void Navigator::_show()
{
  if (QWidget *page = currentPage()) {
    _stack->setCurrentWidget(page);
    // Hidden pages below must not take the keyboard focus of the one shown. It goes to the page's
    // first control (the one the page names as its focus proxy, else the first Tab reaches), so
    // that a screen reader starts there, never on a bare area.
    auto *frame = qobject_cast<WindowFrame *>(page);
    QWidget *content = frame ? frame->page() : page;
    QWidget *target = firstFocus(content);
    if (!target) {
      QList<QWidget *> stops = tabStops(content);
      if (stops.isEmpty()) stops = tabStops(page);
      target = stops.isEmpty() ? page : stops.first();
    }
    target->setFocus(Qt::OtherFocusReason);
  }
  emit routeChanged(currentRoute());
}
