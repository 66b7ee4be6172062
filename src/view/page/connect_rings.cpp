#include "page/connect_rings.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPauseAnimation>

#include <cmath>

#include "page/ink_band.h"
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
// The rows of a band drawn at once: few enough that Qt's raster engine blends them on this
// thread (InkBand::pieces).
constexpr int kSpansPerDraw = 80;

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

ConnectRings::ConnectRings(const AppStyle::HomeStyle &style, QWidget *parent) : QWidget(parent), _style(style), _turn(new Turn(this)), _seen(new SeenWatch(this))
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

// The background and the rings depend only on the size; the state picture also on the state.
void ConnectRings::_renderPictures()
{
  const int side = _ringSide();
  if (side <= 0 || width() <= 0 || height() <= 0) return;
  const qreal ratio = devicePixelRatioF();
  _background = QPixmap(size() * ratio);
  _background.setDevicePixelRatio(ratio);
  {
    QPainter painter(&_background);
    painter.fillRect(rect(), AppStyle::brandGradient(rect(), Qt::Vertical));
  }
  _outerRings = HiDpiPixmap::transparent(QSize(side, side), ratio);
  {
    QPainter painter(&_outerRings);
    for (int i = 1; i <= 3; ++i)
      painter.drawPixmap(0, 0, SvgIcon::pixmap(QStringLiteral("a%1").arg(i), QSize(side, side)));
  }
  _innerRing = SvgIcon::pixmap(QStringLiteral("a4"), QSize(side, side));
  const QPointF middle(width() / 2.0, height() / 2.0);
  _outerBand = InkBand::pieces(InkBand::around(_outerRings, middle), kSpansPerDraw);
  _innerBand = InkBand::pieces(InkBand::around(_innerRing, middle), kSpansPerDraw);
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

void ConnectRings::paintEvent(QPaintEvent *)
{
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (!_background.isNull()) painter.drawPixmap(0, 0, _background);

  const QPointF centre(width() / 2.0, height() / 2.0);
  struct Turning
  {
    const QPixmap *picture;
    const QList<QRegion> *band;
    qreal turns;
  };
  const Turning rings[] = {{&_outerRings, &_outerBand, _phase}, {&_innerRing, &_innerBand, 2 * _phase}};
  for (const auto &[ring, band, turns] : rings) {
    if (ring->isNull()) continue;
    const QSizeF logical = ring->deviceIndependentSize();
    // Turning a picture costs for every pixel it covers; its ink lies in a thin annulus.
    for (const QRegion &piece : *band) {
      painter.save();
      painter.setClipRegion(piece);
      painter.translate(centre);
      painter.rotate(turns * 360.0);
      painter.drawPixmap(QPointF(-logical.width() / 2, -logical.height() / 2), *ring);
      painter.restore();
    }
  }

  const QRect picture = centreRect();
  if (!_centre.isNull()) painter.drawPixmap(picture.topLeft(), _centre);

  if (!_labelPill.isNull()) {
    const QSizeF pill = _labelPill.deviceIndependentSize();
    painter.drawPixmap(QPointF(centre.x() - pill.width() / 2.0, picture.bottom() + Scale::w(_style.labelGap)), _labelPill);
  }

  if (hasFocus()) {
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
  const int side = _ringSide();
  update(QRect(width() / 2 - side / 2 - 2, height() / 2 - side / 2 - 2, side + 4, side + 4));
}
