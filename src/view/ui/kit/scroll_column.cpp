/*
 * Builds a vertical scroll area whose content widget holds a width-limited column, which callers
 * fill through column().
 */
#include "ui/kit/scroll_column.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "ui/kit/app_sheet.h"
#include "ui/kit/scale.h"

ScrollColumn::ScrollColumn(double maxWidth, QWidget *parent) : QScrollArea(parent), _content(new QWidget), _column(new QVBoxLayout)
{
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::NoFocus); // Tab goes to the controls inside, and the column follows them
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  AppSheet::setScroll(this, AppSheet::Scroll::slim);
  auto *centre = new QHBoxLayout(_content);
  centre->setContentsMargins(Scale::w(32), Scale::w(32), Scale::w(32), Scale::w(32));
  auto *holder = new QWidget(_content);
  holder->setMaximumWidth(Scale::w(maxWidth));
  holder->setLayout(_column);
  _column->setContentsMargins(0, 0, 0, 0);
  _column->setSpacing(Scale::w(20));
  // Width beyond the holder's maximum is left equally on both sides, which centres the column: 552
  // pixels of room for a 450-pixel holder leave 51 each.
  centre->addWidget(holder, 1);
  _column->setAlignment(Qt::AlignTop);
  setWidget(_content);
}
