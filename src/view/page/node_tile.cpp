/*
 * Draws one row of a list: flag at the left, check mark at the right and the name in the space
 * between. The constructor picks both pictures once, and paintEvent only places them. The
 * selection is fixed at construction, so showing another choice takes a new tile.
 */
#include "page/node_tile.h"

#include <QPainter>

#include "ui/kit/accessible_roles.h"
#include "ui/kit/flag_icon.h"
#include "ui/kit/scale.h"
#include "ui/kit/svg_icon.h"

NodeTile::NodeTile(const QString &flagKey, const QString &name, bool selected, const LocationStyle &style, QWidget *parent)
    : CustomButton(parent), _style(style), _name(name), _selected(selected)
{
  setObjectName(QStringLiteral("nodeTile"));
  setAccessibleName(name);
  // One location of the list is the one chosen.
  AccessibleRoles::setChoice(this, QAccessible::RadioButton, selected);
  setMinimumHeight(Scale::w(style.tileHeight));
  _flag = FlagIcon::pixmap(flagKey, Scale::w(style.flagSize));
  const int check = Scale::w(style.checkSize);
  _check = selected ? SvgIcon::pixmap(QStringLiteral("icon_check_yes"), QSize(check, check), style.checkOn)
                    : SvgIcon::pixmap(QStringLiteral("icon_check_no"), QSize(check, check), style.checkOff);
}

QSize NodeTile::sizeHint() const
{
  return QSize(Scale::w(_style.tileWidth), Scale::w(_style.tileHeight));
}

void NodeTile::paintEvent(QPaintEvent *)
{
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Hover and focus share the background, but only focus adds the ring.
  if (underMouse() || hasFocus()) {
    painter.setPen(hasFocus() ? QPen(_style.focusRing, 1) : Qt::NoPen);
    painter.setBrush(_style.tileHover);
    const int inset = Scale::w(_style.hoverInsetX);
    const int radius = Scale::w(_style.hoverRadius);
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, 2, -inset, -2), radius, radius);
  }
  const int pad = Scale::w(_style.tilePadX);
  // Sizes in logical units keep the centring right on dense screens: 48 pixels at a ratio of 2
  // count as 24.
  const QSizeF flag = _flag.deviceIndependentSize();
  painter.drawPixmap(QPointF(pad, (height() - flag.height()) / 2), _flag);
  const QSizeF check = _check.deviceIndependentSize();
  const qreal checkX = width() - pad - check.width();
  painter.drawPixmap(QPointF(checkX, (height() - check.height()) / 2), _check);

  painter.setPen(_style.text);
  // Set before the name is shortened, because fontMetrics() measures with the painter's current
  // font and the heavier weight of a selected name can be wider.
  painter.setFont(Scale::font(_style.nameFont, _selected ? QFont::DemiBold : QFont::Normal));
  const qreal textX = pad + flag.width() + Scale::w(_style.nameGap);
  // The name gets what the pictures leave: with a width of 300, a pad of 10, a flag of 24, a check
  // of 16 and gaps of 8, it runs from 42 to 266.
  const QRectF text(textX, 0, checkX - Scale::w(_style.checkGap) - textX, height());
  painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, painter.fontMetrics().elidedText(_name, Qt::ElideRight, int(text.width())));
}
