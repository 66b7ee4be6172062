#pragma once

#include <QColor>
#include <QMargins>

#include "ui/kit/app_style.h"

// The home page: the connect area on the brand gradient, its label pill, the location pill and
// the membership bar. Sizes in design units.
struct HomeStyle
{
  QColor text;        // on the gradient
  QColor pillOutline; // the state label's white outline
  QColor pillFill;    // the location pill
  QColor pillText;
  QColor pillHover;
  QColor trafficFill; // behind the traffic line, on the gradient
  QColor barFill;     // the membership bar
  QColor barText;
  QColor button; // the Renew button
  QColor buttonHover;
  QColor buttonText;
  AppStyle::Shadow pillShadow;
  qreal renewRadius = 18; // the Renew button
  qreal renewPadY = 8;
  qreal renewPadX = 16;
  qreal pillRadius = 22; // the location pill
  qreal pillPadY = 10;
  qreal pillPadX = 20;
  qreal trafficFont = 15;   // the traffic line over the connect area while connected
  qreal trafficRadius = 12; // at most half its height, or Qt draws square corners
  qreal trafficPadY = 5;
  qreal trafficPadX = 16;
  qreal trafficTop = 18;    // below the connect area's top
  qreal trafficRoom = 40;   // kept free beside it
  qreal ringShare = 0.8;    // the rings' side, as a share of the area's smaller side
  qreal centreShare = 0.3;  // the centre picture's side, as a share of the rings' side
  qreal ringsMinSide = 200; // the connect area at the least, both ways
  qreal labelGap = 18;      // between the centre picture and the state label
  qreal labelFont = 16;
  qreal labelPadX = 16;
  qreal labelPadHeight = 10; // added to the text's height
  qreal labelOutline = 1.5;  // its width
  qreal pillFont = 15;       // the Renew button and the location pill
  qreal pillIconSize = 18;
  qreal pillRoom = 40;                  // the least room left beside the location pill, both sides together
  QMarginsF barPadding{24, 34, 20, 14}; // the membership bar's
  qreal barFont = 15;

  static HomeStyle standard();
};
