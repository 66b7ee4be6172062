#pragma once

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>

class QLabel;
class QPropertyAnimation;
class QWidget;

// Toasts at the bottom centre of a window: each fades in (200 ms), stays 2 s and fades out
// (200 ms); a new one waits until the one on screen is gone. Pointer input passes through.
class ToastQueue : public QObject
{
  Q_OBJECT
public:
  struct Timing
  {
    int fadeMs = 200;
    int showMs = 2000;
  };

  ToastQueue(QWidget *window, Timing timing, QObject *parent = nullptr);

  void show(const QString &text);

  // Its rule in the application's sheet: the toast's box.
  static QString sheetRules();

  // The toast on screen (null while none is) and the ones waiting.
  QLabel *current() const { return _label; }
  int waiting() const { return int(_queue.size()); }

signals:
  void shown(const QString &text);
  void gone(const QString &text);

private:
  void _next();
  void _place();
  bool eventFilter(QObject *watched, QEvent *event) override;

  QWidget *_window;
  Timing _timing;
  QQueue<QString> _queue;
  QPointer<QLabel> _label;
};
