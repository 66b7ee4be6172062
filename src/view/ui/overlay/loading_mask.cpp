/*
 * Draws a dimming mask with a spinning arc over the whole window and holds the keyboard while it
 * is up. One animation moves _opacity and another _turn; each step only stores its value and asks
 * for a repaint, so paintEvent() works from the current state alone. open() and close() flip
 * _open, take or release the keyboard through ModalFocus and start a fade. The widget hides when a
 * fade ends with _open false.
 */
#include "ui/overlay/loading_mask.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include "l10n/texts.h"
#include "ui/kit/scale.h"
#include "ui/overlay/modal_focus.h"

LoadingMask::LoadingMask(QWidget *window, int fadeMs, const LoadingStyle &style)
    : QWidget(window), _style(style), _focus(new ModalFocus(this)), _fadeMs(fadeMs), _fade(new QVariantAnimation(this)),
      _spin(new QVariantAnimation(this))
{
  setObjectName(QStringLiteral("loadingMask"));
  hide();
  window->installEventFilter(this);
  connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
    _opacity = value.toReal();
    update();
  });
  connect(_fade, &QVariantAnimation::finished, this, [this] {
    // finished also fires at the end of fading in, so _open tells the two apart; a mask reopened
    // while it fades out stays up.
    if (!_open) {
      hide();
      _spin->stop();
    }
  });
  _spin->setStartValue(0.0);
  _spin->setEndValue(360.0);
  _spin->setDuration(1000);
  // -1 repeats the turn until stop() is called.
  _spin->setLoopCount(-1);
  connect(_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
    _turn = value.toReal();
    update();
  });
}

void LoadingMask::open()
{
  // Its picture says "loading..." as it always has; a screen reader hears the interface's
  // language, as it is when the indicator opens.
  setAccessibleName(Texts::current().loading());
  _open = true;
  setGeometry(parentWidget()->rect());
  show();
  raise();
  _focus->take();
  _spin->start();
  _fadeTo(1);
}

void LoadingMask::close()
{
  if (!_open) return;
  _open = false;
  _focus->release(); // the keyboard is free again while the mask fades out
  _fadeTo(0);
}

void LoadingMask::_fadeTo(qreal opacity)
{
  _fade->stop();
  // Starting from the present opacity lets a fade turn back without a jump: closed at 0.4 on its
  // way in, the mask goes from 0.4 to 0, over the full _fadeMs.
  _fade->setStartValue(_opacity);
  _fade->setEndValue(opacity);
  _fade->setDuration(_fadeMs);
  _fade->start();
}

void LoadingMask::paintEvent(QPaintEvent *)
{
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(_opacity);
  painter.fillRect(rect(), _style.scrim);

  const QSize box(Scale::w(200), Scale::w(160));
  const QRect panel(QPoint((width() - box.width()) / 2, (height() - box.height()) / 2), box);
  painter.setPen(Qt::NoPen);
  painter.setBrush(_style.panel);
  painter.drawRoundedRect(panel, Scale::w(_style.panelRadius), Scale::w(_style.panelRadius));

  const int arcSize = Scale::w(48);
  const QRect arc(panel.center().x() - arcSize / 2, panel.top() + Scale::w(28), arcSize, arcSize);
  const int arcWidth = Scale::w(_style.arcWidth);
  painter.setPen(QPen(_style.track, arcWidth, Qt::SolidLine, Qt::RoundCap));
  painter.drawEllipse(arc);
  painter.setPen(QPen(_style.arc, arcWidth, Qt::SolidLine, Qt::RoundCap));
  // drawArc() counts in sixteenths of a degree, anticlockwise when positive. The minus makes the
  // arc turn clockwise: at _turn = 90 it starts at -1440, and its span is 100 degrees.
  painter.drawArc(arc, int(-_turn * 16), 100 * 16);

  painter.setPen(_style.text);
  painter.setFont(Scale::font(22));
  painter.drawText(QRect(panel.left(), arc.bottom() + Scale::w(14), panel.width(), Scale::w(40)), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("loading..."));
}

void LoadingMask::mousePressEvent(QMouseEvent *event)
{
  event->accept();
  // Closed before the signal goes out, so a slot that asks isOpen() gets false.
  close();
  emit closedByClick();
}

bool LoadingMask::eventFilter(QObject *watched, QEvent *event)
{
  // No layout manages the mask, so it follows the window's size here; the event itself still goes
  // on to the window.
  if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return QWidget::eventFilter(watched, event);
}
