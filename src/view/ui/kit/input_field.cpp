/*
 * Draws a rounded box around an icon and a frameless line edit. The edit holds the text and the
 * focus; the box watches its focus events to choose the fill, and passes Return on as submitted.
 */
#include "ui/kit/input_field.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include "ui/kit/scale.h"
#include "ui/kit/svg_icon.h"

InputField::InputField(const QString &icon, const QString &hint, bool masked, const AppStyle::FieldStyle &style, QWidget *parent)
    : QWidget(parent), _style(style), _edit(new QLineEdit(this))
{
  setFixedHeight(Scale::w(style.height));
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(Scale::w(22), 0, Scale::w(22), 0);
  row->setSpacing(Scale::w(12));
  auto *symbol = new QLabel(this);
  const int iconSize = Scale::w(26);
  symbol->setPixmap(SvgIcon::pixmap(icon, QSize(iconSize, iconSize), style.icon));
  row->addWidget(symbol);

  _edit->setPlaceholderText(hint);
  _edit->setAccessibleName(hint);
  _edit->setFrame(false);
  _edit->setFont(Scale::font(20));
  if (masked) _edit->setEchoMode(QLineEdit::Password);
  QPalette palette = _edit->palette();
  palette.setColor(QPalette::PlaceholderText, style.hint);
  _edit->setPalette(palette);
  _edit->installEventFilter(this);
  row->addWidget(_edit, 1);
  // Giving the focus to the box gives it to the edit, so callers need not reach the private child.
  setFocusProxy(_edit);
  connect(_edit, &QLineEdit::returnPressed, this, &InputField::submitted);
}

QString InputField::text() const
{
  return _edit->text();
}

void InputField::paintEvent(QPaintEvent *)
{
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(_edit->hasFocus() ? _style.focusFill : _style.fill);
  // Half the height is the limit: at height 50 a scaled radius of 30 becomes 25.
  const qreal radius = std::min<qreal>(Scale::w(_style.radius), height() / 2.0);
  painter.drawRoundedRect(QRectF(rect()), radius, radius);
}

bool InputField::eventFilter(QObject *watched, QEvent *event)
{
  // The box shows whether its field has the focus.
  if (watched == _edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) update();
  // The base filter returns false, so the edit still handles its own focus change after the box
  // has asked for a repaint.
  return QWidget::eventFilter(watched, event);
}
