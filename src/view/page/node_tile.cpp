#include "page/node_tile.h"

#include <QPainter>

#include "ui/kit/flag_icon.h"
#include "ui/kit/scale.h"
#include "ui/kit/svg_icon.h"

NodeTile::NodeTile(const QString &flagKey, const QString &name, bool selected, const AppStyle::LocationStyle &style, QWidget *parent)
    : CustomButton(parent), _style(style), _name(name), _selected(selected)
{
  setObjectName(QStringLiteral("nodeTile"));
  setAccessibleName(name);
  setMinimumHeight(Scale::w(style.tileHeight));
  _flag = FlagIcon::pixmap(flagKey, Scale::w(style.flagSize));
  const int check = Scale::w(22);
  _check = selected ? SvgIcon::pixmap(QStringLiteral("icon_check_yes"), QSize(check, check), style.checkOn)
                    : SvgIcon::pixmap(QStringLiteral("icon_check_no"), QSize(check, check), style.checkOff);
}

QSize NodeTile::sizeHint() const
{
  return QSize(Scale::w(300), Scale::w(_style.tileHeight));
}

void NodeTile::paintEvent(QPaintEvent *)
{
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (underMouse() || hasFocus()) {
    painter.setPen(hasFocus() ? QPen(_style.focusRing, 1) : Qt::NoPen);
    painter.setBrush(_style.tileHover);
    painter.drawRoundedRect(QRectF(rect()).adjusted(Scale::w(8), 2, -Scale::w(8), -2), Scale::w(10), Scale::w(10));
  }
  const int pad = Scale::w(28);
  const QSizeF flag = _flag.deviceIndependentSize();
  painter.drawPixmap(QPointF(pad, (height() - flag.height()) / 2), _flag);
  const QSizeF check = _check.deviceIndependentSize();
  const qreal checkX = width() - pad - check.width();
  painter.drawPixmap(QPointF(checkX, (height() - check.height()) / 2), _check);

  painter.setPen(_style.text);
  painter.setFont(Scale::font(17, _selected ? QFont::DemiBold : QFont::Normal));
  const qreal textX = pad + flag.width() + Scale::w(16);
  const QRectF text(textX, 0, checkX - Scale::w(12) - textX, height());
  painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, painter.fontMetrics().elidedText(_name, Qt::ElideRight, int(text.width())));
}
