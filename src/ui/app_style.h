#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QPointF>
#include <QRectF>

class QPainter;
class QWidget;

// The one place that holds the client's colours, radii and shadows. Sizes are logical pixels
// unless a name says design units.
namespace AppStyle {

inline const QColor brandStart{0x00, 0x75, 0xF8}; // #0075F8
inline const QColor brandEnd{0x2E, 0xB7, 0xFF};   // #2EB7FF
inline const QColor pageBackground{0xF4, 0xF6, 0xF9};
inline const QColor settingsBackground{0xF8, 0xF8, 0xF8};
inline const QColor textPrimary{0x1F, 0x23, 0x29};
inline const QColor textSecondary{0x86, 0x90, 0x9C};
inline const QColor divider{0xE5, 0xE8, 0xEE};
inline const QColor noticeBlue{0x21, 0x96, 0xF3}; // the toolkit's standard blue
inline const QColor danger{0xE8, 0x11, 0x23};
inline const QColor newMessageDot{0xFF, 0x3B, 0x30};
inline const QColor brandHover{0x1A, 0x85, 0xFF};  // a brand-blue button under the pointer
inline const QColor brandTint{0xEE, 0xF5, 0xFF};   // a white row under the pointer
inline const QColor fieldBorder{0xC9, 0xD0, 0xDA}; // text fields
inline const QColor loadingPanel{0x33, 0x33, 0x33, 230};

struct Shadow
{
  QColor color;
  QPointF offset;
  qreal blur = 0;
};

struct CardStyle
{
  QColor fill = Qt::white;
  qreal radius = 14;
  Shadow shadow;
};

// Black at 4 %, 0 right and 2 down, blur 10.
Shadow cardShadow();
// The brand blue at 22 %, 0 right and 8 down, blur 16 (highlighted cards).
Shadow brandGlow();
// White, rounded by radius (14 when not given), with cardShadow.
CardStyle sectionCard(qreal radius = 14);

// The brand gradient across rect: left to right (horizontal) or top to bottom.
QLinearGradient brandGradient(const QRectF &rect, Qt::Orientation orientation);

// Fills widget's background with colour (a page's background).
void fillBackground(QWidget *widget, const QColor &colour);

// Gives widget the shadow (a drop-shadow effect: widgets cannot paint outside themselves).
void applyShadow(QWidget *widget, const Shadow &shadow);

} // namespace AppStyle
