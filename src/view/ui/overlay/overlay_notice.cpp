/*
 * Builds one notice and carries it through its life: slide in, rest, slide out, deletion. A single
 * animation feeds _value, and _place() turns _value plus the drag distance into geometry, so the
 * slide, a drag and a resize of the overlay share one calculation. The timer, the close button and
 * tap() all end in close(), which runs the same animation backwards; its finished signal then
 * leads to _remove(). _closing and _removed keep these stages from happening twice.
 */
#include "ui/overlay/overlay_notice.h"

#include <QEasingCurve>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "l10n/texts.h"
#include "ui/kit/app_sheet.h"
#include "ui/kit/app_style.h"
#include "ui/kit/hidpi_pixmap.h"
#include "ui/kit/press.h"
#include "ui/kit/scale.h"

namespace {
// Unpainted edge around the body, in plain pixels: the layout adds it to its margins and
// paintEvent() insets the body by the same amount, so both must use it.
constexpr int kMargin = 8;
}

// Shows itself and starts both clocks. overlay has to stay the parent, because _place() and
// eventFilter() reach it through parentWidget(). The timer starts together with the slide: with
// the default 30000 and 800 ms the notice stands in place for about 29.2 s.
OverlayNotice::OverlayNotice(QWidget *overlay, const NoticeLook &config, const QString &title, const QString &subtitle, QPoint offset,
                             Timing timing, std::function<void()> onTap)
    : QWidget(overlay), _config(config), _offset(offset), _onTap(std::move(onTap)), _controller(new QVariantAnimation(this)),
      _timer(new QTimer(this)), _closeButton(new QPushButton(this))
{
  setObjectName(QStringLiteral("notice"));
  setAccessibleName(title);
  setAccessibleDescription(subtitle);
  setCursor(Qt::PointingHandCursor);
  // Reached by Tab; a tap closes it anyway, so a click need not focus it.
  setFocusPolicy(Qt::TabFocus);

  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(kMargin + Scale::w(20), kMargin + Scale::w(14), kMargin + Scale::w(16), kMargin + Scale::w(14));
  row->setSpacing(Scale::w(16));
  auto *icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("noticeIcon"));
  icon->setFixedSize(Scale::w(36), Scale::w(36));
  icon->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(icon);

  auto *texts = new QVBoxLayout();
  texts->setSpacing(Scale::w(2));
  auto *titleLabel = new QLabel(title, this);
  titleLabel->setObjectName(QStringLiteral("noticeTitle"));
  titleLabel->setFont(Scale::font(24, QFont::DemiBold));
  titleLabel->setTextFormat(Qt::PlainText);
  titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto *subtitleLabel = new QLabel(this);
  subtitleLabel->setObjectName(QStringLiteral("noticeSubtitle"));
  subtitleLabel->setFont(Scale::font(21));
  subtitleLabel->setTextFormat(Qt::PlainText);
  subtitleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
  // One line: the first line of the content, cut with an ellipsis to the room there is.
  const QString firstLine = subtitle.section(QLatin1Char('\n'), 0, 0).simplified();
  // 200 design units are set aside for the icon, the gaps and the close button. At a scale of one,
  // an overlay of 800 with an inset of 20 leaves 800 - 40 - 200 = 560; the floor of 40 keeps the
  // width positive in a very narrow window.
  const int room = overlay->width() - 2 * offset.x() - Scale::w(200);
  subtitleLabel->setText(QFontMetrics(subtitleLabel->font()).elidedText(firstLine, Qt::ElideRight, std::max(room, 40)));
  texts->addWidget(titleLabel);
  texts->addWidget(subtitleLabel);
  row->addLayout(texts, 1);

  _closeButton->setObjectName(QStringLiteral("noticeClose"));
  _closeButton->setText(QStringLiteral("✕"));
  _closeButton->setAccessibleName(Texts::current().close());
  _closeButton->setToolTip(Texts::current().close());
  _closeButton->setFixedSize(Scale::w(40), Scale::w(40));
  _closeButton->setCursor(Qt::PointingHandCursor);
  row->addWidget(_closeButton, 0, Qt::AlignVCenter);
  connect(_closeButton, &QPushButton::clicked, this, &OverlayNotice::close);

  // The information symbol, white.
  QPixmap symbol = HiDpiPixmap::transparent(icon->size(), devicePixelRatioF());
  {
    QPainter painter(&symbol);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(QPointF(1, 1), QSizeF(icon->size()) - QSizeF(2, 2));
    painter.setPen(QPen(config.foreground, std::max(1.5, box.width() / 14)));
    painter.drawEllipse(box);
    QFont font = Scale::font(22, QFont::Bold);
    font.setPixelSize(int(box.height() * 0.62));
    painter.setFont(font);
    painter.drawText(box, Qt::AlignCenter, QStringLiteral("i"));
  }
  icon->setPixmap(symbol);

  auto *opacity = new QGraphicsOpacityEffect(this);
  opacity->setOpacity(0);
  setGraphicsEffect(opacity);

  _controller->setDuration(timing.slideMs);
  _controller->setStartValue(0.0);
  _controller->setEndValue(1.0);
  connect(_controller, &QVariantAnimation::valueChanged, this, [this, opacity](const QVariant &value) {
    // The standard ease-out-back curve: it overshoots slightly before settling.
    _value = QEasingCurve(QEasingCurve::OutBack).valueForProgress(value.toReal());
    // OutBack peaks at about 1.1, so the opacity is clamped while _value is not: a notice 100 high
    // briefly sits about 10 below its place.
    opacity->setOpacity(std::clamp(_value, 0.0, 1.0));
    _place();
  });
  // Fires after the slide in as well; only a run that finishes while closing removes the notice.
  connect(_controller, &QVariantAnimation::finished, this, [this] {
    if (_closing) _remove();
  });
  _timer->setSingleShot(true);
  _timer->setInterval(timing.durationMs);
  connect(_timer, &QTimer::timeout, this, &OverlayNotice::close);

  overlay->installEventFilter(this);
  _place();
  show();
  raise();
  _controller->start();
  _timer->start();
}

// Turns a slide that is still running round where it is: closed 300 ms into 800, it takes 300 ms
// back. A finished one is stopped, and start() in the backward direction begins at its end.
void OverlayNotice::close()
{
  if (_closing || _removed) return;
  _closing = true;
  _timer->stop();
  if (_controller->state() == QAbstractAnimation::Running) _controller->pause();
  _controller->setDirection(QAbstractAnimation::Backward);
  if (_controller->state() == QAbstractAnimation::Paused) {
    _controller->resume();
  } else {
    _controller->start();
  }
}

void OverlayNotice::tap()
{
  if (_closing) return;
  if (_onTap) _onTap();
  close();
}

// Called from a signal of the animation, a child of this notice, so deletion waits for the event
// loop; receivers of removed() still find the object alive.
void OverlayNotice::_remove()
{
  if (_removed) return;
  _removed = true;
  hide();
  emit removed();
  deleteLater();
}

// With an overlay 400 wide, an offset of (10, 40) and a height of 100, the width is 380 and the
// top 56; y runs from -44 at value 0 to 56 at value 1.
void OverlayNotice::_place()
{
  QWidget *overlay = parentWidget();
  const int width = overlay->width() - 2 * _offset.x();
  const int height = sizeHint().height();
  const int top = _offset.y() + 16;
  // Slides from one own height above its place (value 0) to its place (value 1).
  const int y = top + int((_value - 1.0) * height);
  setGeometry(_dragX + _offset.x(), y, width, height);
}

void OverlayNotice::paintEvent(QPaintEvent *)
{
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(_config.backgroundColor);
  const QRectF body = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
  painter.drawRoundedRect(body, _config.radius, _config.radius);
  if (hasFocus()) {
    painter.setPen(QPen(_config.foreground, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(body.adjusted(2, 2, -2, -2), _config.radius - 2, _config.radius - 2);
  }
}

void OverlayNotice::mousePressEvent(QMouseEvent *event)
{
  // Global coordinates, because the notice moves under the pointer during a drag and local ones
  // would move with it.
  _pressAt = event->globalPosition().toPoint();
  event->accept();
}

void OverlayNotice::mouseMoveEvent(QMouseEvent *event)
{
  if (_swipedAway) return;
  _dragX = event->globalPosition().toPoint().x() - _pressAt.x();
  _place();
}

// For a notice 300 wide: more than 100 sideways swipes it away, fewer than 8 with the pointer
// still inside is a tap, and anything between puts it back without effect.
void OverlayNotice::mouseReleaseEvent(QMouseEvent *event)
{
  const int moved = event->globalPosition().toPoint().x() - _pressAt.x();
  if (std::abs(moved) > width() / 3) {
    // Swiped away: out of view; the entry goes at the close procedure.
    _swipedAway = true;
    // The timer keeps running, and its close() later emits removed() and deletes the notice.
    hide();
    return;
  }
  _dragX = 0;
  _place();
  if (std::abs(moved) < 8 && rect().contains(event->position().toPoint())) tap();
}

void OverlayNotice::keyPressEvent(QKeyEvent *event)
{
  if (Press::isActivation(event)) {
    press();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool OverlayNotice::eventFilter(QObject *watched, QEvent *event)
{
  if (watched == parentWidget() && event->type() == QEvent::Resize) _place();
  return QWidget::eventFilter(watched, event);
}

// Uses the standard look, while the painted body, the focus ring and the symbol follow each
// notice's own _config.
QString OverlayNotice::sheetRules()
{
  const NoticeLook notice = NoticeLook::standard();
  return AppSheet::rule(
      QStringLiteral("OverlayNotice QLabel { color: FOREGROUND; background: transparent; }"
                     "OverlayNotice #noticeClose { color: FOREGROUND; background: CLOSE; border: none; border-radius: ROUND; }"
                     "OverlayNotice #noticeClose:hover, OverlayNotice #noticeClose:focus { background: CLOSEHOVER; }"),
      {{"FOREGROUND", AppStyle::css(notice.foreground)},
       {"CLOSEHOVER", AppStyle::css(notice.closeHoverFill)},
       {"CLOSE", AppStyle::css(notice.closeFill)},
       {"ROUND", AppSheet::px(20)}});
}
