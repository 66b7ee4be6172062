#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QStackedLayout;

// The navigation history of the window: a stack of pages, each under its route name, of
// which the top one is shown. Pages below keep their state until they are removed.
class Navigator : public QWidget
{
  Q_OBJECT
public:
  // Builds the page of a route name; null for a name outside the route table.
  using RouteFactory = std::function<QWidget *(const QString &name)>;

  explicit Navigator(RouteFactory factory, QWidget *parent = nullptr);

  // The page shown before any named route (its name is empty).
  void setInitialPage(QWidget *page);

  // Each returns false, changing nothing, for a name that yields no route.
  bool push(const QString &name);
  bool replace(const QString &name);
  bool resetTo(const QString &name); // drops the whole history
  // Removes the top page unless it is the last one.
  bool pop();
  // Builds every named page of the history anew, in place (after a language change).
  void rebuild();

  bool canPop() const { return _entries.size() > 1; }
  QString currentRoute() const;
  QWidget *currentPage() const;
  QStringList history() const; // bottom first

signals:
  // After every change of the top page.
  void routeChanged(const QString &name);

private:
  struct Entry
  {
    QString name;
    QPointer<QWidget> page;
  };

  QWidget *_build(const QString &name);
  void _show();

  RouteFactory _factory;
  QStackedLayout *_stack;
  QList<Entry> _entries;
};
