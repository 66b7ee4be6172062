/*
 * Draws a menu row by hand from its style, text and icon. The constructor fixes the selection, the
 * tinted icon and the font weight, so showing another selection takes a new view. Later only
 * setDot changes the view's own state, and it asks for a repaint. Clicks and keys are left to
 * QAbstractButton.
 */
#include "ui/frame/menu_item_view.h"

#include <QPainter>

#include "l10n/texts.h"
#include "ui/kit/scale.h"
#include "ui/kit/svg_icon.h"

MenuItemView::MenuItemView(const QString &type, const QString &text, const QString &image, bool selected, const MenuItemStyle &style,
                           QWidget *parent)
    : QAbstractButton(parent), _style(style), _type(type), _selected(selected)
{
  setObjectName(QStringLiteral("menu_") + type);
  setText(text);
  setAccessibleName(text);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover); // repainted when the pointer comes and goes
  const int iconSize = Scale::w(22);
  _icon = SvgIcon::pixmap(image, QSize(iconSize, iconSize), _style.text);
  setFont(Scale::font(19, selected ? QFont::Bold : QFont::DemiBold));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MenuItemView::setDot(bool dot)
{
  // An unchanged dot causes neither a repaint nor a new accessible description.
  if (_dot == dot) return;
  _dot = dot;
  // The red dot, in words.
  setAccessibleDescription(dot ? Texts::current().unreadMessages() : QString());
  update();
}

QSize MenuItemView::sizeHint() const
{
  return {Scale::w(196), Scale::w(64)};
}

void MenuItemView::paintEvent(QPaintEvent *)
{
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // At scale 1 this trims the 64-high widget to a 56-high row, so neighbouring rows don't touch.
  const QRectF row = QRectF(rect()).adjusted(0, Scale::w(4), 0, -Scale::w(4));
  const int radius = Scale::w(_style.radius);
  painter.setPen(Qt::NoPen);
  painter.setBrush(_selected ? _style.selectedFill : (underMouse() || hasFocus() ? _style.hoverFill : _style.fill));
  painter.drawRoundedRect(row, radius, radius);
  if (hasFocus() && !_selected) {
    painter.setPen(QPen(_style.focusRing, 1));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the one-pixel ring on whole pixels inside the row's edge.
    painter.drawRoundedRect(row.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
  }

  const qreal square = Scale::w(36);
  const QRectF iconBox(row.left() + Scale::w(10), row.center().y() - square / 2, square, square);
  painter.setPen(Qt::NoPen);
  painter.setBrush(_selected ? _style.selectedTile : _style.tile);
  painter.drawRoundedRect(iconBox, Scale::w(_style.tileRadius), Scale::w(_style.tileRadius));
  if (!_icon.isNull()) {
    // The pixmap's size is in device pixels: 44 at a ratio of 2 is drawn 22 wide, and centring
    // needs the drawn size.
    const QSizeF iconSize = QSizeF(_icon.size()) / _icon.devicePixelRatio();
    painter.drawPixmap(QPointF(iconBox.center().x() - iconSize.width() / 2, iconBox.center().y() - iconSize.height() / 2), _icon);
  }

  painter.setFont(font());
  QColor textColor = _style.text;
  if (!_selected) textColor.setAlphaF(float(_style.idleTextOpacity));
  painter.setPen(textColor);
  const qreal textLeft = iconBox.right() + Scale::w(12);
  const QFontMetricsF metrics(font());
  // At scale 1 and a width of 196 the text starts at 58 and has 124 left. The 14 kept free hold
  // the dot, a gap of 3 plus 10 across, even after a shortened text.
  const qreal room = row.right() - textLeft - Scale::w(14);
  const QString shown = metrics.elidedText(text(), Qt::ElideRight, room);
  painter.drawText(QRectF(textLeft, row.top(), room, row.height()), Qt::AlignVCenter | Qt::AlignLeft, shown);

  if (_dot) {
    // On the text: just past its top right corner.
    const qreal dot = Scale::w(10);
    const qreal x = textLeft + metrics.horizontalAdvance(shown) + Scale::w(3);
    // Centres the dot on the top edge of the capitals.
    const qreal y = row.center().y() - metrics.capHeight() / 2 - dot / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(_style.dot);
    painter.drawEllipse(QRectF(x, y, dot, dot));
  }
}
