/*
 * Draws one row of a menu as a button: a rounded translucent band, an icon in a square, a label
 * and an optional dot. The constructor fixes text, icon, font and selection; later only hover,
 * focus and the dot change the look, and paintEvent reads them afresh each time. The hover
 * handlers and setDot store their flag and then ask for a repaint.
 */
#include "ui/menu_item_view.h"

#include <QPainter>

#include "ui/app_style.h"
#include "ui/scale.h"
#include "ui/svg_icon.h"

MenuItemView::MenuItemView(const QString &type, const QString &text, const QString &image, bool selected, QWidget *parent)
    : QAbstractButton(parent), _type(type), _selected(selected)
{
  setObjectName(QStringLiteral("menu_") + type);
  setText(text);
  setAccessibleName(text);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  const int iconSize = Scale::w(22);
  _icon = SvgIcon::pixmap(image, QSize(iconSize, iconSize), Qt::white);
  setFont(Scale::font(19, selected ? QFont::Bold : QFont::DemiBold));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MenuItemView::setDot(bool dot)
{
  // An unchanged value costs no repaint.
  if (_dot == dot) return;
  _dot = dot;
  update();
}

QSize MenuItemView::sizeHint() const
{
  return {Scale::w(196), Scale::w(64)};
}

void MenuItemView::enterEvent(QEnterEvent *event)
{
  _hovered = true;
  update();
  QAbstractButton::enterEvent(event);
}

void MenuItemView::leaveEvent(QEvent *event)
{
  _hovered = false;
  update();
  QAbstractButton::leaveEvent(event);
}

void MenuItemView::paintEvent(QPaintEvent *)
{
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The band is inset 4 units above and below, so a row 64 high shows a band of 56 and stacked
  // rows keep a gap.
  const QRectF row = QRectF(rect()).adjusted(0, Scale::w(4), 0, -Scale::w(4));
  // Selection wins over hover and focus: a selected row stays at 72 whether or not the pointer is
  // on it.
  const int alpha = _selected ? 72 : (_hovered || hasFocus() ? 36 : 14);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255, alpha));
  painter.drawRoundedRect(row, Scale::w(12), Scale::w(12));
  if (hasFocus() && !_selected) {
    painter.setPen(QPen(QColor(255, 255, 255, 160), 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset keeps the one-pixel outline wholly inside the band.
    painter.drawRoundedRect(row.adjusted(0.5, 0.5, -0.5, -0.5), Scale::w(12), Scale::w(12));
  }

  const qreal square = Scale::w(36);
  const QRectF iconBox(row.left() + Scale::w(10), row.center().y() - square / 2, square, square);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255, _selected ? 60 : 36));
  painter.drawRoundedRect(iconBox, Scale::w(10), Scale::w(10));
  if (!_icon.isNull()) {
    // size() counts device pixels, while the painter works in logical ones: a 44-pixel pixmap at
    // ratio 2 is centred as 22 wide.
    const QSizeF iconSize = QSizeF(_icon.size()) / _icon.devicePixelRatio();
    painter.drawPixmap(QPointF(iconBox.center().x() - iconSize.width() / 2, iconBox.center().y() - iconSize.height() / 2), _icon);
  }

  painter.setFont(font());
  QColor textColor = Qt::white;
  if (!_selected) textColor.setAlphaF(0.86f);
  painter.setPen(textColor);
  const qreal textLeft = iconBox.right() + Scale::w(12);
  const QFontMetricsF metrics(font());
  // In units, the text starts at 10 + 36 + 12 = 58, so a row 196 wide leaves 196 - 58 - 14 = 124.
  // The 14 kept at the right also hold the dot, which needs 3 + 10 = 13 after the longest text.
  const qreal room = row.right() - textLeft - Scale::w(14);
  const QString shown = metrics.elidedText(text(), Qt::ElideRight, room);
  painter.drawText(QRectF(textLeft, row.top(), room, row.height()), Qt::AlignVCenter | Qt::AlignLeft, shown);

  if (_dot) {
    // On the text: just past its top right corner.
    const qreal dot = Scale::w(10);
    const qreal x = textLeft + metrics.horizontalAdvance(shown) + Scale::w(3);
    const qreal y = row.center().y() - metrics.capHeight() / 2 - dot / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppStyle::newMessageDot);
    painter.drawEllipse(QRectF(x, y, dot, dot));
  }
}
