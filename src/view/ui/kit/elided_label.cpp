/*
 * Elides the text afresh at every paint, to the width the layout has given, so text() needs no
 * changing.
 */
#include "ui/kit/elided_label.h"

#include <QPainter>
#include <QStyle>

ElidedLabel::ElidedLabel(QWidget *parent) : QLabel(parent)
{
  setTextFormat(Qt::PlainText);
  // Ignored drops the full text's width as a size wish, so a long text cannot widen the layout.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize ElidedLabel::minimumSizeHint() const
{
  return QSize(fontMetrics().horizontalAdvance(QStringLiteral("…")), fontMetrics().height());
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
  QPainter painter(this);
  const QRect box = contentsRect();
  const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, box.width());
  style()->drawItemText(&painter, box, int(alignment()), palette(), isEnabled(), shown, foregroundRole());
}
