#include "page/connect_rings.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPauseAnimation>
#include <QSvgRenderer>

#include <cmath>

#include "ui/kit/app_style.h"
#include "ui/kit/hidpi_pixmap.h"
#include "ui/kit/press.h"
#include "ui/kit/scale.h"
#include "ui/kit/seen_watch.h"
#include "ui/kit/svg_icon.h"

namespace {
// 20 frames a second: the rings move at most 3.6 degrees a frame (ring 4 while connecting),
// smooth to the eye at a third of the cost of 60.
constexpr int kFrameMs = 50;
// Qt counts an animation's time in an int of milliseconds: the turn starts its count again long
// before it could run over (the angle is kept).
constexpr int kRestartMs = 3600 * 1000;

} // namespace

// The turn's clock: a pause of one frame, over and over, whose time Qt's animation timer keeps.
// A pause, not a moving animation: while nothing else moves, Qt wakes only at the end of each
// frame rather than on its 16 ms ticks, and a fade that starts meanwhile starts on time. Paused,
// its time stands still.
class ConnectRings::Turn : public QPauseAnimation
{
public:
  explicit Turn(ConnectRings *rings) : QPauseAnimation(kFrameMs, rings), _rings(rings) { setLoopCount(-1); }

protected:
  void updateCurrentTime(int) override { _rings->_advance(currentTime(), currentLoop()); }

private:
  ConnectRings *_rings;
};

ConnectRings::ConnectRings(const HomeStyle &style, QWidget *parent)
    : QWidget(parent), _style(style), _turn(new Turn(this)), _seen(new SeenWatch(this))
{
  connect(_seen, &SeenWatch::changed, this, &ConnectRings::_updateTurning);
  setObjectName(QStringLiteral("connectRings"));
  // Reached by Tab; a click does not leave a focus ring around the centre.
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);
  setMinimumSize(Scale::w(style.ringsMinSide), Scale::w(style.ringsMinSide));
  // Every frame paints the whole area from its own background picture: what lies beneath it
  // is not painted again 20 times a second.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

bool ConnectRings::isTurning() const
{
  return _turn->state() == QAbstractAnimation::Running;
}

void ConnectRings::setLook(const QString &picture, const QString &label)
{
  if (picture == _picture && label == _label) return;
  const bool newPicture = picture != _picture;
  _picture = picture;
  _label = label;
  setAccessibleName(label);
  if (newPicture) _renderCentre();
  _renderLabel();
  update();
}

void ConnectRings::setPeriodMs(int periodMs)
{
  _periodMs = std::max(1, periodMs);
}

int ConnectRings::_ringSide() const
{
  return int(std::min(width(), height()) * _style.ringShare);
}

QRect ConnectRings::centreRect() const
{
  const int side = int(_ringSide() * _style.centreShare);
  return QRect(width() / 2 - side / 2, height() / 2 - side / 2, side, side);
}

// The square the rings turn in (_artRect) in this widget's logical coordinates: a frame paints
// it anew, nothing else.
QRect ConnectRings::_artLogicalRect() const
{
  const qreal ratio = devicePixelRatioF();
  return QRectF(QPointF(_artRect.topLeft()) / ratio, QSizeF(_artRect.size()) / ratio).toAlignedRect();
}

// The turning art depends only on the size; the state picture also on the state.
void ConnectRings::_renderPictures()
{
  const int side = _ringSide();
  _art = TurningArt();
  if (side <= 0 || width() <= 0 || height() <= 0) return;
  const qreal ratio = devicePixelRatioF();
  const QPointF middle(width() * ratio / 2.0, height() * ratio / 2.0);
  const int deviceSide = int(std::ceil(side * ratio)) + 4;
  _artRect = QRect(int(std::floor(middle.x() - deviceSide / 2.0)), int(std::floor(middle.y() - deviceSide / 2.0)), deviceSide, deviceSide)
                 .intersected(QRect(QPoint(), size() * ratio));
  // Beneath the rings: the brand gradient of the whole area, as paintEvent fills the rest.
  // In the format of a translucent window's backing store, so that a frame is copied into it.
  QImage beneath(_artRect.size(), QImage::Format_ARGB32_Premultiplied);
  beneath.setDevicePixelRatio(ratio);
  // The rings' tracks (ring 1's faint circle, ring 4's faint band) look the same at every angle:
  // they lie beneath as well, and only what turns is turned. Being white, as all the artwork,
  // they blend the same under it as over it.
  {
    QPainter painter(&beneath);
    painter.translate(-QPointF(_artRect.topLeft()) / ratio);
    painter.fillRect(rect(), AppStyle::brandGradient(rect(), Qt::Vertical));
    // Drawn as vectors about the very centre the rings turn about, which may lie between pixels.
    painter.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer(SvgIcon::path(QStringLiteral("rings_track")))
        .render(&painter, QRectF(width() / 2.0 - side / 2.0, height() / 2.0 - side / 2.0, side, side));
  }
  QImage outer(QSize(side, side) * ratio, QImage::Format_ARGB32_Premultiplied);
  outer.setDevicePixelRatio(ratio);
  outer.fill(Qt::transparent);
  {
    QPainter painter(&outer);
    for (int i = 1; i <= 3; ++i)
      painter.drawPixmap(0, 0, SvgIcon::pixmap(QStringLiteral("a%1").arg(i), QSize(side, side), QColor(), ratio));
  }
  const QImage inner = SvgIcon::pixmap(QStringLiteral("a4"), QSize(side, side), QColor(), ratio).toImage();
  _art = TurningArt(beneath, middle - QPointF(_artRect.topLeft()), {{outer, 1.0}, {inner, 2.0}});
  _renderCentre();
}

void ConnectRings::_renderCentre()
{
  const int centre = centreRect().width();
  _centre = _picture.isEmpty() ? QPixmap() : SvgIcon::pixmap(_picture, QSize(centre, centre));
}

void ConnectRings::_renderLabel()
{
  _labelPill = QPixmap();
  if (_label.isEmpty()) return;
  const QFont font = Scale::font(_style.labelFont, QFont::DemiBold);
  const QFontMetrics metrics(font);
  const int padX = Scale::w(_style.labelPadX);
  const int h = metrics.height() + Scale::w(_style.labelPadHeight);
  const int w = metrics.horizontalAdvance(_label) + 2 * padX;
  const qreal ratio = devicePixelRatioF();
  _labelPill = HiDpiPixmap::transparent(QSize(w + 2, h + 2), ratio);
  QPainter painter(&_labelPill);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setFont(font);
  const QRectF pill(1, 1, w, h);
  painter.setPen(QPen(_style.pillOutline, std::max(1.0, Scale::w(_style.labelOutline) * 1.0)));
  painter.drawRoundedRect(pill, h / 2.0, h / 2.0);
  painter.setPen(_style.text);
  painter.drawText(pill, Qt::AlignCenter, _label);
}

void ConnectRings::resizeEvent(QResizeEvent *event)
{
  QWidget::resizeEvent(event);
  _renderPictures();
  _renderLabel();
}

void ConnectRings::paintEvent(QPaintEvent *event)
{
  // Nothing here is turned or scaled: without smooth pixmap transformation, Qt copies pictures
  // row by row on this thread rather than through its generic blend and thread pool.
  QPainter painter(this);
  const QRect art = _artLogicalRect();
  // A turn repaints only the square; the rest of the area is the gradient, filled when shown.
  if (_art.isNull() || !art.contains(event->rect())) painter.fillRect(rect(), AppStyle::brandGradient(rect(), Qt::Vertical));
  if (!_art.isNull()) {
    // The frame is opaque: copied as it is, not blended.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPointF(_artRect.topLeft()) / devicePixelRatioF(), _art.frame(_phase));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }

  const QPointF centre(width() / 2.0, height() / 2.0);
  const QRect picture = centreRect();
  if (!_centre.isNull()) painter.drawPixmap(picture.topLeft(), _centre);

  if (!_labelPill.isNull()) {
    const QSizeF pill = _labelPill.deviceIndependentSize();
    painter.drawPixmap(QPointF(centre.x() - pill.width() / 2.0, picture.bottom() + Scale::w(_style.labelGap)), _labelPill);
  }

  if (hasFocus()) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(_style.pillOutline, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(picture.adjusted(-4, -4, 4, 4));
  }
}

void ConnectRings::mouseReleaseEvent(QMouseEvent *event)
{
  if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
  if (centreRect().contains(event->position().toPoint()))
    Q_EMIT centreTapped();
  else
    press();
}

void ConnectRings::keyPressEvent(QKeyEvent *event)
{
  if (Press::isActivation(event)) {
    press();
    return;
  }
  QWidget::keyPressEvent(event);
}

void ConnectRings::_updateTurning()
{
  const bool seen = _seen->seen();
  if (seen && _turn->state() == QAbstractAnimation::Paused) {
    _turn->resume();
  } else if (seen && _turn->state() == QAbstractAnimation::Stopped) {
    _turnMs = 0;
    _frame = 0;
    _turn->start();
  } else if (!seen && isTurning()) {
    _turn->pause(); // the angle is kept
  }
}

void ConnectRings::_advance(int turnMs, int frame)
{
  const int elapsed = turnMs - _turnMs;
  _turnMs = turnMs;
  const bool newFrame = frame != _frame;
  _frame = frame;
  if (turnMs >= kRestartMs) {
    _turnMs = 0;
    _frame = 0;
    _turn->setCurrentTime(0);
  }
  if (elapsed <= 0) return;
  _phase = std::fmod(_phase + double(elapsed) / _periodMs, 1.0);
  if (!newFrame) return;
  // Only the rings' square moves: the location line floating over the lower edge, with its
  // shadow, is not painted again.
  update(_artLogicalRect());
}
