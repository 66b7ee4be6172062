#pragma once

#include <QMargins>

// The messages page: a column of message cards. Sizes in design units.
struct MessagesStyle
{
  QMarginsF padding{20, 30, 20, 30}; // around the column
  qreal cardWidth = 330;             // the column's and a card's most
  qreal cardGap = 30;
  qreal cardRadius = 10;
  qreal cardHeight = 97; // at the least
  qreal cardPadY = 10;
  qreal textPadX = 30;    // the texts' inset at both sides of a card
  qreal headSpacing = 10; // between the title and the date
  qreal bodyGap = 15;     // between the title line and the content
  qreal titleFont = 15;
  qreal dateFont = 13;
  qreal bodyFont = 13;

  static MessagesStyle standard() { return {}; }
};
