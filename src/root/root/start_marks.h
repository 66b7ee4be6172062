#pragma once

#include <QObject>

class QWidget;
class Navigator;

// For measuring the start from outside (scripts/bench, --start-marks): prints "mark first-frame"
// on standard output once the window has painted its first frame, and "mark home" once the home
// page has painted. Each line goes out right after the paint, so that a launcher can time it.
class StartMarks : public QObject
{
  Q_OBJECT
public:
  StartMarks(QWidget *window, Navigator &navigator);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  static void print(const char *mark);

  QWidget *_window;
  Navigator &_navigator;
  bool _firstFrame = false;
  bool _home = false;
};
