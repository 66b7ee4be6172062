#pragma once

#include <QWidget>

#include "ui/overlay/loading_style.h"

class ModalFocus;
class QVariantAnimation;

// The modal loading indicator: the whole window dimmed with black at 46 %, "loading..." with a
// turning progress arc in the centre. Pages below take no input, the keyboard included; a
// click on the mask closes it. Fades in and out in 200 ms.
class LoadingMask : public QWidget
{
  Q_OBJECT
public:
  explicit LoadingMask(QWidget *window, int fadeMs = 200, const LoadingStyle &style = LoadingStyle::standard());

  void open();
  // Fades out, then hides; nothing happens when it is not open.
  void close();
  bool isOpen() const { return _open; }

signals:
  void closedByClick();

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void _fadeTo(qreal opacity);

  LoadingStyle _style;
  ModalFocus *_focus;
  int _fadeMs;
  bool _open = false;
  qreal _opacity = 0;
  qreal _turn = 0;
  QVariantAnimation *_fade;
  QVariantAnimation *_spin;
};
