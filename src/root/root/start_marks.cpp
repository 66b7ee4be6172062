#include "root/start_marks.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

#include "ui/frame/navigator.h"
#include "ui/kit/route_names.h"

StartMarks::StartMarks(QWidget *window, Navigator &navigator) : QObject(window), _window(window), _navigator(navigator)
{
  // Any widget of the window may be the first to paint (opaque children spare their parents).
  QCoreApplication::instance()->installEventFilter(this);
}

bool StartMarks::eventFilter(QObject *watched, QEvent *event)
{
  if (event->type() == QEvent::Paint && watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == _window) {
    // The paint event comes before the frame is flushed to the screen: the mark follows it.
    if (!_firstFrame) {
      _firstFrame = true;
      QTimer::singleShot(0, this, [] { print("first-frame"); });
    }
    if (!_home && _navigator.currentRoute() == RouteName::home) {
      _home = true;
      QTimer::singleShot(0, this, [this] {
        print("home");
        deleteLater();
      });
    }
  }
  return QObject::eventFilter(watched, event);
}

void StartMarks::print(const char *mark)
{
  std::printf("mark %s\n", mark);
  std::fflush(stdout);
}
