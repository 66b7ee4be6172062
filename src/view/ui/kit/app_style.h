#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QPointF>
#include <QRectF>
#include <QString>

class QWidget;

// The client's colours and the looks more than one page takes: shadows, the section card, the
// field, the filled and action buttons, the spinner and the card rows. A look that is one page's
// (or one piece of the frame's or the overlay's) is a style struct beside it, named by what each
// of its colours and sizes is for (page/home_style.h, ui/frame/bar_style.h, ...). Sizes are
// logical pixels unless the struct or the name says design units; widgets scale design units
// with Scale::w, Scale::font and Scale::margins.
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
inline const QColor surface{0xFF, 0xFF, 0xFF};           // cards, dialogs and sheets
inline const QColor onBrand{0xFF, 0xFF, 0xFF};           // text and symbols on the brand gradient or a dark fill
inline const QColor onBrandHover{0xFF, 0xFF, 0xFF, 46};  // a light button on a coloured fill, under the pointer
inline const QColor onBrandStrong{0xFF, 0xFF, 0xFF, 90}; // lines and stronger light fills on a coloured fill
inline const QColor toastFill{0x00, 0x00, 0x00, 190};
inline const QColor messageTitle{0x33, 0x33, 0x33}; // a message's title and date on the messages page
inline const QColor messageBody{0x66, 0x66, 0x66};  // a message's content

// White at alpha (0-255): the light fills and lines over the brand gradient.
QColor white(int alpha);
// Black at opacity (0-1): scrims and shadows.
QColor black(qreal opacity);

struct Shadow
{
  QColor color;
  QPointF offset;
  qreal blur = 0;
};

struct CardStyle
{
  QColor fill = surface;
  qreal radius = 14;
  Shadow shadow;
  QColor focusRing = brandStart; // a pressable card with the keyboard focus
};

// A small turning arc that stands in for a button while its work is under way. Sizes in design
// units.
struct SpinnerStyle
{
  QColor track; // the full circle under the arc
  QColor arc;
  qreal width = 0;
};

// A filled button in the brand blue (a page's main action). Radius in design units.
struct ActionButtonStyle
{
  QColor fill;
  QColor hoverFill; // under the pointer or focused
  QColor busyFill;  // disabled while its work is under way
  QColor text;
  qreal radius = 0;
};

// A text field of the sign-in pages: a filled box without an outline, an icon in front.
// Sizes in design units.
struct FieldStyle
{
  QColor fill;
  QColor focusFill; // the field with the keyboard focus
  QColor text;
  QColor hint;
  QColor icon;
  qreal radius = 24;
  qreal height = 60;
};

// A full-width button with a fill from start to end (left to right), its label and optionally
// an icon in front and a forward arrow at the end. Radius in design units.
struct FilledButtonStyle
{
  QColor start;
  QColor end;
  QColor text;
  QColor hoverVeil; // laid over the fill under the pointer or with the focus
  QColor focusRing;
  qreal radius = 30;
};

// A row of a section card that leads on when pressed: a brand symbol tile in front (the about
// page's update card, the share page's actions), its label, the forward arrow at the end (also
// the settings rows'). Sizes in design units.
struct CardRowStyle
{
  qreal padY = 14;   // above and below the content
  qreal padEnd = 16; // after the arrow
  qreal symbolSize = 36;
  qreal labelFont = 16;
  qreal arrowSize = 16;
};

FieldStyle field();
// The brand gradient, white label (a page's main action).
FilledButtonStyle primaryButton();
CardRowStyle cardRow();

// Black at 4 %, 0 right and 2 down, blur 10.
Shadow cardShadow();
// The brand blue at 22 %, 0 right and 8 down, blur 16 (highlighted cards).
Shadow brandGlow();
// White, rounded by radius (14 when not given), with cardShadow.
CardStyle sectionCard(qreal radius = 14);
// White, for a brand-blue or dark background.
SpinnerStyle whiteSpinner();
ActionButtonStyle actionButton();
// The brand blue, faint: the tile behind a brand-blue symbol.
QColor brandWash();

// colour as a style sheet value, alpha included.
QString css(const QColor &colour);

// The brand gradient across rect: left to right (horizontal) or top to bottom.
QLinearGradient brandGradient(const QRectF &rect, Qt::Orientation orientation);

// Fills widget's background with colour (a page's background).
void fillBackground(QWidget *widget, const QColor &colour);

// Gives widget the shadow (a drop-shadow effect: widgets cannot paint outside themselves).
void applyShadow(QWidget *widget, const Shadow &shadow);

} // namespace AppStyle
