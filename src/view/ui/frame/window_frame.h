#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include "ui/frame/window_buttons.h"

class PageContext;
class MenuItemView;
class TopBarView;
class UserCardView;

// The frame of every named route's page: the top bar across the window, the menu column on
// the left (user card, divider, eight items) and the page on the right. The selected item
// follows from the route name; it is never stored.
class WindowFrame : public QWidget
{
  Q_OBJECT
public:
  WindowFrame(QWidget *page, const QString &routeName, PageContext &app, WindowButtons::Actions windowActions, QWidget *parent = nullptr);

  QString routeName() const { return _routeName; }
  QWidget *page() const { return _page; }
  TopBarView *topBar() const { return _topBar; }
  UserCardView *userCard() const { return _userCard; }
  const QList<MenuItemView *> &menuItems() const { return _items; }
  MenuItemView *menuItem(const QString &type) const;

  // The frame's rules in the application's sheet: the top bar's, the header bar's (which pages
  // place) and the user card's.
  static QString sheetRules();

  // The route that selects an item of that type; empty for "service".
  static QString _getRouteFromType(const QString &type);

private:
  QWidget *buildMenu();
  MenuItemView *funcItemView(const QString &type, const QString &text, const QString &image);
  void _onTap(const QString &type);
  void _openSupport();
  void _refreshUser();
  void _refreshDot();

  PageContext &_app;
  QWidget *_page;
  QString _routeName;
  TopBarView *_topBar;
  UserCardView *_userCard = nullptr;
  QList<MenuItemView *> _items;
};
