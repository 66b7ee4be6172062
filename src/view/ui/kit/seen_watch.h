#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Whether someone can see a widget: it is shown, and so is its window, which is not minimised.
// Reports each change (changed), so that what only matters on screen (an animation, a stream
// of figures) runs only then. Follows the widget into another window.
class SeenWatch : public QObject
{
  Q_OBJECT
public:
  explicit SeenWatch(QWidget *widget);

  bool seen() const { return _seen; }

Q_SIGNALS:
  void changed(bool seen);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void _update();

  QWidget *_widget;
  QPointer<QWidget> _window;
  bool _seen = false;
};
