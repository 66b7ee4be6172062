#include "page/switch_row.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/kit/scale.h"
#include "ui/kit/section_card.h"

SwitchRow::SwitchRow(const QString &title, const QString &detail, const AppStyle::SwitchRowStyle &style, QWidget *parent)
    : CustomButton(parent), _style(style)
{
  AppStyle::applyShadow(this, style.card.shadow);
  setAccessibleName(title);
  setAccessibleDescription(detail);
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(Scale::w(16), Scale::w(6), Scale::w(16) + Scale::w(style.trackWidth) + Scale::w(12), Scale::w(6));
  auto *texts = new QVBoxLayout();
  texts->setSpacing(0);
  _title = new QLabel(title, this);
  _title->setFont(Scale::font(19, QFont::DemiBold));
  _title->setStyleSheet(QStringLiteral("color: %1;").arg(AppStyle::css(style.title)));
  _detail = new QLabel(detail, this);
  _detail->setFont(Scale::font(16));
  _detail->setStyleSheet(QStringLiteral("color: %1;").arg(AppStyle::css(style.detail)));
  for (QLabel *label : {_title, _detail})
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
  texts->addWidget(_title);
  texts->addWidget(_detail);
  row->addLayout(texts, 1);
  connect(this, &QAbstractButton::clicked, this, &SwitchRow::toggleRequested);
  _move.setDuration(150);
  _move.setEasingCurve(QEasingCurve::OutCubic);
  connect(&_move, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
    _knob = value.toReal();
    update();
  });
}

QString SwitchRow::title() const
{
  return _title->text();
}

QString SwitchRow::detail() const
{
  return _detail->text();
}

void SwitchRow::setOn(bool on)
{
  if (on == _on) return;
  _on = on;
  QAccessible::State checked;
  checked.checked = true;
  QAccessibleStateChangeEvent change(this, checked);
  QAccessible::updateAccessibility(&change);
  _move.stop();
  // Not yet on screen: the knob starts where it belongs.
  if (!isVisible()) {
    _knob = on ? 1.0 : 0.0;
    update();
    return;
  }
  _move.setStartValue(_knob);
  _move.setEndValue(on ? 1.0 : 0.0);
  _move.start();
}

QRectF SwitchRow::_track() const
{
  const qreal w = Scale::w(_style.trackWidth);
  const qreal h = Scale::w(_style.trackHeight);
  return QRectF(width() - Scale::w(16) - w, (height() - h) / 2, w, h);
}

void SwitchRow::paintEvent(QPaintEvent *)
{
  QPainter painter(this);
  SectionCard::paint(painter, rect(), _style.card, underMouse() || hasFocus(), hasFocus());
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF track = _track();
  const qreal radius = track.height() / 2;
  QColor fill = _style.trackOff;
  const QColor on = _style.trackOn;
  // The fill follows the knob, so the colour changes as it moves.
  fill.setRgbF(fill.redF() + (on.redF() - fill.redF()) * _knob, fill.greenF() + (on.greenF() - fill.greenF()) * _knob,
               fill.blueF() + (on.blueF() - fill.blueF()) * _knob);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(track, radius, radius);
  const qreal inset = Scale::w(3);
  const qreal side = track.height() - 2 * inset;
  const qreal x = track.left() + inset + _knob * (track.width() - 2 * inset - side);
  painter.setBrush(_style.knob);
  painter.drawEllipse(QRectF(x, track.top() + inset, side, side));
}
