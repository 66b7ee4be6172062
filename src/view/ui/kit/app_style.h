#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QPointF>
#include <QRectF>
#include <QString>

#include "util/log_entry.h"

class QPainter;
class QWidget;

// The one place that holds the client's colours, radii and shadows. Sizes are logical pixels
// unless a name says design units; widgets scale design units with Scale::w.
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

// A row of the menu column. Radii in design units.
struct MenuItemStyle
{
  QColor fill;      // not selected
  QColor hoverFill; // not selected, under the pointer or focused
  QColor selectedFill;
  QColor focusRing;
  QColor tile; // the square behind the icon
  QColor selectedTile;
  QColor text;
  qreal idleTextOpacity = 1; // the text of an item that is not selected
  QColor dot;
  qreal radius = 0;
  qreal tileRadius = 0;
};

// The user card at the top of the menu column. Radii in design units.
struct UserCardStyle
{
  QColor name;
  QColor id;
  QColor hoverFill; // the whole card, under the pointer or focused
  QColor chipText;
  QColor chipFill;
  QColor chipHoverFill;
  qreal radius = 0;
  qreal chipRadius = 0;
};

// A window button of the top bar (46 x 32 pixels, not scaled).
struct WindowButtonStyle
{
  QColor hoverFill;
  QColor closeHoverFill;
  QColor symbol;
  qreal symbolWidth = 1;
};

// A bar on the brand gradient: the top bar and the page header bar.
struct BarStyle
{
  QColor text;
  QColor buttonHover; // its tool buttons under the pointer or focused
  Shadow shadow;      // none when the colour is invalid
};

// The loading indicator. Sizes in design units.
struct LoadingStyle
{
  QColor scrim;
  QColor panel;
  QColor track; // the full circle under the turning arc
  QColor arc;
  QColor text;
  qreal panelRadius = 0;
  qreal arcWidth = 0;
};

// The window's dialogs and sheets. Radii in design units.
struct DialogStyle
{
  QColor scrim;
  QColor card;
  QColor title;
  QColor content;
  QColor fieldBorder;
  QColor accent;      // buttons' text, the OK button's fill, the focused field's border
  QColor accentHover; // the OK button under the pointer or focused
  QColor accentWash;  // other buttons under the pointer or focused
  QColor onAccent;    // the OK button's text
  QColor rowDivider;  // between the actions of a sheet
  QColor rowHover;    // an action of a sheet under the pointer or focused
  qreal radius = 0;
  qreal smallRadius = 0;
};

// The home page: the connect area on the brand gradient, its label pill, the location pill and
// the membership bar. Sizes in design units.
struct HomeStyle
{
  QColor text;         // on the gradient
  QColor pillOutline;  // the state label's white outline
  QColor pillFill;     // the location pill
  QColor pillText;
  QColor pillHover;
  QColor trafficFill;  // behind the traffic line, on the gradient
  QColor barFill;      // the membership bar
  QColor barText;
  QColor button;       // the Renew button
  QColor buttonHover;
  QColor buttonText;
  Shadow pillShadow;
  qreal ringShare = 0.8;    // the rings' side, as a share of the area's smaller side
  qreal centreShare = 0.3;  // the centre picture's side, as a share of the rings' side
};

// The locations page: mode bar, switch, node tiles. Sizes in design units.
struct LocationStyle
{
  QColor background;
  QColor text;
  QColor secondaryText;
  QColor tileHover;
  QColor focusRing;
  QColor trackOn;   // the switch in smart mode
  QColor trackOff;  // the switch in global mode
  QColor knob;
  QColor checkOn;   // the selected node's check mark
  QColor checkOff;
  QColor helpFill;
  qreal tileHeight = 64;
  qreal flagSize = 36;
};

// A settings row that is a switch as a whole (start at login, connect at start): the card,
// its two lines of text and the switch at its right end. Sizes in design units.
struct SwitchRowStyle
{
  CardStyle card;
  QColor title;
  QColor detail;
  QColor trackOn;
  QColor trackOff;
  QColor knob;
  qreal trackWidth = 46;
  qreal trackHeight = 26;
};

// The log viewer: a black page, its entries in the colour of their tone. Sizes in design units.
struct LogViewStyle
{
  QColor background;
  QColor hint;      // the text shown while there is no entry
  QColor selection; // a selected entry's fill
  QColor plain;
  QColor standardError;
  QColor standardOutput;
  QColor error;
  QColor warning;
  QColor lifecycle;
  QColor fab; // the floating refresh button
  QColor fabHover;
  QColor fabSymbol;
  qreal fontSize = 0;
  qreal fabSize = 0;

  QColor colourOf(LogEntry::Tone tone) const;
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

// The account page: membership badge and tier pill, the rows' actions, the devices.
struct AccountStyle
{
  QColor background;
  QColor text;
  QColor secondaryText;
  QColor link;      // text actions ("Copy")
  QColor iconTint;  // the eye and the pencil
  QColor pillFill;  // the tier pill
  QColor pillText;
  QColor selfBadgeFill;
  QColor selfBadgeText;
  QColor signOut;   // this device's button
  QColor remove;    // other devices' button, account deletion
  QColor divider;
};

// The plans page: the two tier headers, the plan cards, the notice and the support button.
struct VipStyle
{
  QColor background;
  QColor blackGoldStart; // the Black Gold header, a dark gradient
  QColor blackGoldEnd;
  QColor blackGoldText;
  QColor goldStart; // the Gold VIP header, a golden gradient
  QColor goldEnd;
  QColor goldText;
  QColor ribbon; // the discount ribbon
  QColor ribbonText;
  QColor title;
  QColor price;
  QColor note; // the per-day note
  QColor noticeFill;
  QColor noticeText;
  QColor noticeIcon;
  QColor cardHover;
};

// The payment buttons of the pay page.
FilledButtonStyle alipayButton();
FilledButtonStyle wechatPayButton();

// The colour of a device kind: Windows, Mac, phone, Android, anything else.
enum class DeviceKind { windows, mac, phone, android, other };
QColor deviceKindColour(DeviceKind kind);

FieldStyle field();
// The brand gradient, white label (a page's main action).
FilledButtonStyle primaryButton();
AccountStyle account();
VipStyle vip();

// The invitation QR code: dark modules on a light square.
struct QrCodeStyle
{
  QColor dark;
  QColor light;
};

// Black at 4 %, 0 right and 2 down, blur 10.
Shadow cardShadow();
// The brand blue at 22 %, 0 right and 8 down, blur 16 (highlighted cards).
Shadow brandGlow();
// White, rounded by radius (14 when not given), with cardShadow.
CardStyle sectionCard(qreal radius = 14);
MenuItemStyle menuItem();
UserCardStyle userCard();
WindowButtonStyle windowButton();
// The top bar, with a soft shadow below it.
BarStyle topBar();
// A page's header bar: flat.
BarStyle appBar();
// The soft shadow to the right of the menu column.
Shadow menuColumnShadow();
// The thin line under the user card.
QColor menuDivider();
LoadingStyle loading();
DialogStyle modalDialog();
HomeStyle home();
LocationStyle locations();
SwitchRowStyle switchRow();
LogViewStyle logView();
// White, for a brand-blue or dark background.
SpinnerStyle whiteSpinner();
ActionButtonStyle actionButton();
// The brand blue, faint: the tile behind a brand-blue symbol.
QColor brandWash();
// Black on white: what every scanner reads.
QrCodeStyle qrCode();

// A style sheet for a scroll area of a light page: a slim rounded handle, no arrows, no track.
QString slimScrollBars();

// colour as a style sheet value, alpha included.
QString css(const QColor &colour);

// The brand gradient across rect: left to right (horizontal) or top to bottom.
QLinearGradient brandGradient(const QRectF &rect, Qt::Orientation orientation);

// Fills widget's background with colour (a page's background).
void fillBackground(QWidget *widget, const QColor &colour);

// Gives widget the shadow (a drop-shadow effect: widgets cannot paint outside themselves).
void applyShadow(QWidget *widget, const Shadow &shadow);

} // namespace AppStyle
