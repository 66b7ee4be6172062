/*
 * Paints a card with a switch and lays the two texts beside it as labels. A click, by pointer,
 * keyboard or press(), goes out as toggleRequested and leaves the state alone; setOn changes _on
 * and sends the knob on its way. Painting reads the knob's position rather than _on, while the
 * colours of the texts come from the sheet's rules, matched by the tones set here.
 */
#include "page/switch_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/kit/app_sheet.h"
#include "ui/kit/app_style.h"
#include "ui/kit/scale.h"
#include "ui/kit/section_card.h"
#include "ui/kit/switch_knob.h"

namespace {
constexpr char kTitleTone[] = "switchTitle";
constexpr char kDetailTone[] = "switchDetail";
} // namespace

SwitchRow::SwitchRow(const QString &title, const QString &detail, const SwitchRowStyle &style, QWidget *parent)
    : CustomButton(parent), _style(style), _knob(new SwitchKnob(this, false))
{
  AppStyle::applyShadow(this, style.card.shadow);
  setAccessibleName(title);
  setAccessibleDescription(detail);
  auto *row = new QHBoxLayout(this);
  QMargins padding = Scale::margins(style.padding);
  // The track is painted, not laid out, so the right margin keeps its place free: the left padding
  // again, then 46 for the track and 12 for the gap in the standard style, each scaled.
  padding.setRight(Scale::w(style.padding.left()) + Scale::w(style.trackWidth) + Scale::w(style.trackGap));
  row->setContentsMargins(padding);
  auto *texts = new QVBoxLayout();
  texts->setSpacing(0);
  _title = new QLabel(title, this);
  _title->setFont(Scale::font(style.titleFont, QFont::DemiBold));
  AppSheet::setTone(_title, kTitleTone);
  _detail = new QLabel(detail, this);
  _detail->setFont(Scale::font(style.detailFont));
  AppSheet::setTone(_detail, kDetailTone);
  // Presses and hovering pass through the texts to the row, which is the button.
  for (QLabel *label : {_title, _detail})
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
  texts->addWidget(_title);
  texts->addWidget(_detail);
  row->addLayout(texts, 1);
  connect(this, &QAbstractButton::clicked, this, &SwitchRow::toggleRequested);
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
  _knob->moveTo(on);
}

QRectF SwitchRow::_track() const
{
  const qreal w = Scale::w(_style.trackWidth);
  // Scaled by width like the track's length, so its proportions hold where the two scales differ.
  const qreal h = Scale::w(_style.trackHeight);
  return QRectF(width() - Scale::w(_style.padding.left()) - w, (height() - h) / 2, w, h);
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
  const qreal at = _knob->at();
  // Each channel goes the same share of the way: at 0 the fill is trackOff, at 1 trackOn, at 0.5
  // halfway between.
  fill.setRgbF(fill.redF() + (on.redF() - fill.redF()) * at, fill.greenF() + (on.greenF() - fill.greenF()) * at,
               fill.blueF() + (on.blueF() - fill.blueF()) * at);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(track, radius, radius);
  painter.setBrush(_style.knob);
  painter.drawEllipse(_knob->rectIn(track, Scale::w(_style.knobInset)));
}

QString SwitchRow::sheetRules()
{
  const SwitchRowStyle style = SwitchRowStyle::standard();
  return AppSheet::toneRule(kTitleTone, style.title) + AppSheet::toneRule(kDetailTone, style.detail);
}
