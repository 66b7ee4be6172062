#pragma once

#include <QAccessible>
#include <QEvent>
#include <QObject>
#include <QStringList>
#include <QWidget>

#include "ui/kit/announcer.h"

// Every announcement made in a window while it lives, as a screen reader is told them: the
// window's live region shown anew (AT-SPI readers speak an alert as it shows), with its name.
class Announcements : public QObject
{
public:
  explicit Announcements(QWidget *window) : _region(Announcer::liveRegion(window)) { _region->installEventFilter(this); }
  ~Announcements() override { _region->removeEventFilter(this); }

  const QStringList &texts() const { return _texts; }
  // What a screen reader is told the region is.
  QAccessible::Role role() const { return QAccessible::queryAccessibleInterface(_region)->role(); }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override
  {
    if (watched == _region && event->type() == QEvent::Show) _texts << _region->accessibleName();
    return false;
  }

private:
  QWidget *_region;
  QStringList _texts;
};
