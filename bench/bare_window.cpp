// The floor of the start and memory figures: a bare frameless 600 x 500 Qt Widgets window,
// started as the client is. Prints "mark first-frame" once its first frame has painted.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class BareWindow : public QWidget
{
protected:
  bool event(QEvent *event) override
  {
    if (event->type() == QEvent::Paint && !_painted) {
      _painted = true;
      QTimer::singleShot(0, this, [] {
        std::printf("mark first-frame\nmark home\n");
        std::fflush(stdout);
      });
    }
    return QWidget::event(event);
  }

private:
  bool _painted = false;
};

} // namespace

int main(int argc, char *argv[])
{
  QApplication app(argc, argv);
  BareWindow window;
  window.setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
  window.setFixedSize(600, 500);
  window.show();
  return app.exec();
}
