#pragma once

#include <QList>
#include <QVariant>
#include <QWidget>

// The controls inside within that Tab reaches, in the order of the window's focus chain.
inline QList<QWidget *> tabStops(const QWidget *within)
{
  QList<QWidget *> stops;
  for (QWidget *w = within->nextInFocusChain(); w && w != within; w = w->nextInFocusChain()) {
    if (within->isAncestorOf(w) && w->isVisibleTo(within) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) stops << w;
  }
  return stops;
}

// The control a page wants the focus on when it is shown (its form's first field), where that is
// not the first control Tab reaches in it. A focus proxy would do the same for setFocus, but Tab
// coming round to the page would then jump into the field and skip what lies before it.
inline void setFirstFocus(QWidget *page, QWidget *first)
{
  page->setProperty("velkaFirstFocus", QVariant::fromValue(static_cast<QObject *>(first)));
}

inline QWidget *firstFocus(const QWidget *page)
{
  return qobject_cast<QWidget *>(page->property("velkaFirstFocus").value<QObject *>());
}
