#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QMargins>
#include <QPointF>
#include <QRectF>
#include <QString>

#include "core/log_entry.h"

class QPainter;
class QWidget;

// The one place that holds the client's colours, radii and shadows, and the pages' sizes: each
// page's struct names what every size of it is for. Sizes are logical pixels unless the struct
// or the name says design units; widgets scale design units with Scale::w, Scale::font and
// Scale::margins.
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

// The report dialog, on a dialog's card: the hint, the issue chips, the remark and its counter.
// Sizes in design units.
struct ReportStyle
{
  qreal width = 600;
  qreal windowMargin = 40; // the least room left beside the card in a narrow window, both sides together
  qreal spacing = 16;
  qreal hintFont = 22;
  qreal chipFont = 20;
  qreal chipGap = 12; // between the chips, both ways
  qreal chipRadius = 20;
  qreal chipPadY = 8;
  qreal chipPadX = 18;
  qreal remarkFont = 22;
  qreal counterFont = 18;
};

// The report page: one card with the symbol, the explanation and the report button. Sizes in
// design units.
struct VpnLogStyle
{
  qreal margin = 32; // around the card
  qreal cardWidth = 440;
  QMarginsF cardPadding{32, 36, 32, 32};
  qreal spacing = 16;
  qreal iconSize = 56;
  qreal titleFont = 28;
  qreal textFont = 20;
  qreal buttonGap = 8; // above the button, on top of the spacing
  qreal buttonHeight = 64;
  qreal buttonFont = 22;
  qreal spinnerSize = 28; // in the button while the report is under way
};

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
  Shadow pillShadow;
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
};

// The locations page: mode bar, switch, node tiles. Sizes in design units.
struct LocationStyle
{
  QColor background;
  QColor text;
  QColor secondaryText;
  QColor tileHover;
  QColor focusRing;
  QColor trackOn;  // the switch in smart mode
  QColor trackOff; // the switch in global mode
  QColor knob;
  QColor checkOn; // the selected node's check mark
  QColor checkOff;
  QColor helpFill;
  qreal top = 16;   // above the mode bar
  qreal barGap = 8; // between the mode bar and the list
  QMarginsF barPadding{28, 0, 20, 0};
  qreal barSpacing = 12;
  qreal modeFont = 16;   // the modes' names beside the switch
  qreal helpSize = 22;   // the help button's symbol
  qreal listBottom = 12; // below the last tile
  qreal switchWidth = 64;
  qreal switchHeight = 34;
  qreal knobInset = 3; // between the knob and the track's edge
  qreal tileHeight = 64;
  qreal tileWidth = 300; // the tile's preferred width
  qreal tilePadX = 28;   // before the flag and after the check mark
  qreal flagSize = 36;
  qreal nameGap = 16; // between the flag and the name
  qreal nameFont = 17;
  qreal checkGap = 12; // between the name and the check mark
  qreal checkSize = 22;
  qreal hoverInsetX = 8; // the lit tile's fill, inside the tile at both sides
  qreal hoverRadius = 10;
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
  qreal knobInset = 3;
  qreal trackGap = 12; // between the texts and the track
  // As the settings page's other rows: their padding (the track sits in the right padding) and
  // fonts.
  QMarginsF padding;
  qreal titleFont = 0;
  qreal detailFont = 0;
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
  qreal entryPadding = 4; // around an entry's text, painted or opened for reading
  qreal hintFont = 20;
  qreal fabSize = 0;
  qreal fabMargin = 24;         // between the refresh button and the page's corner
  qreal reportSpinnerSize = 24; // in the report button while the report is under way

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

// The sign-in and sign-up pages, and the new-password page in their look: the logo, the fields
// and the main button in one column. Sizes in design units.
struct CredentialsStyle
{
  qreal columnWidth = 440;
  qreal spacing = 22;
  qreal topGap = 20;    // above the logo
  qreal barTopGap = 12; // above the logo under a header bar (the new-password page)
  qreal logoWidth = 130;
  qreal logoGap = 16;  // below the logo, on top of the spacing
  qreal submitGap = 8; // above the main button, on top of the spacing
  qreal linkFont = 19; // the link between sign-in and sign-up
};

// The launch page: the mark and the slogan on the brand gradient. Sizes in design units.
struct LaunchStyle
{
  qreal markWidth = 192;
  qreal markHeight = 135;
  qreal sloganGap = 37; // between the mark and the slogan
  qreal sloganFont = 22;
  qreal latinLetterSpacing = 1; // the slogan in English
  qreal cjkLetterSpacing = 10;  // in Chinese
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

// The account page: membership badge and tier pill, the rows' actions, the devices. Sizes in
// design units.
struct AccountStyle
{
  QColor background;
  QColor text;
  QColor secondaryText;
  QColor link;     // text actions ("Copy")
  QColor iconTint; // the eye and the pencil
  QColor pillFill; // the tier pill
  QColor pillText;
  QColor selfBadgeFill;
  QColor selfBadgeText;
  QColor signOut; // this device's button
  QColor remove;  // other devices' button, account deletion
  QColor divider;
  qreal columnWidth = 560;
  qreal deleteFont = 19; // the account deletion at the foot
  // The membership card.
  QMarginsF membershipPadding{20, 18, 16, 18};
  qreal membershipSpacing = 14;
  qreal badgeSize = 56;
  qreal nameSpacing = 4; // between the name and the membership line
  qreal nameFont = 22;
  qreal membershipFont = 17;
  qreal tierFont = 16;
  qreal tierRadius = 14;
  qreal tierPadY = 4;
  qreal tierPadX = 12;
  qreal chevronSize = 20;
  // The information card: device ID, username, password.
  QMarginsF infoPadding{20, 6, 12, 6};
  qreal infoRowHeight = 58;
  qreal infoRowSpacing = 8;
  qreal infoLabelWidth = 110;
  qreal infoLabelFont = 18;
  qreal infoValueFont = 19;
  qreal copyFont = 17;
  qreal iconButtonSize = 26; // the eye and the pencil
  // The devices card and its tiles.
  QMarginsF devicesPadding{20, 16, 12, 10};
  qreal devicesSpacing = 8;
  qreal deviceCountFont = 20;
  qreal deviceHeight = 76;
  qreal devicePadY = 8;
  qreal deviceSpacing = 14;
  qreal deviceSymbolSize = 48;
  qreal deviceTextSpacing = 2;  // between the title line and the ID
  qreal deviceTitleSpacing = 8; // between the title and the badge
  qreal deviceTitleFont = 19;
  qreal selfBadgeFont = 14;
  qreal selfBadgeRadius = 8;
  qreal selfBadgePadX = 8;
  qreal deviceIdFont = 16;
  qreal deviceActionFont = 16; // sign out, remove
};

// The plans page: the two tier headers, the plan cards, the notice and the support button.
// Sizes in design units.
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
  QMarginsF padding{24, 24, 24, 16};
  qreal spacing = 16;                 // between the plans, the notice and the support row
  qreal tierGap = 16;                 // between the two tiers' columns
  qreal tierSpacing = 12;             // between a tier's header and its plans
  QMarginsF plansPadding{4, 2, 4, 8}; // room for the cards' shadows
  qreal planGap = 12;
  qreal emptyFont = 17; // the text shown while a tier has no plans
  // A tier's header.
  qreal headerHeight = 64;
  qreal headerPadX = 16;
  qreal headerSpacing = 10;
  qreal headerRadius = 14;
  qreal headerIconSize = 28;
  qreal headerFont = 22;
  // A plan card.
  qreal planHeight = 120; // at the least
  QMarginsF planPadding{14, 26, 14, 16};
  qreal planSpacing = 6;
  qreal planTitleFont = 20;
  qreal priceSpacing = 4; // between the unit and the amount
  qreal unitFont = 16;
  qreal priceFont = 34;
  qreal noteFont = 15;
  qreal ribbonFont = 14;
  qreal ribbonPadY = 3;
  qreal ribbonPadX = 10;
  // The notice and the support row.
  QMarginsF noticePadding{14, 10, 14, 10};
  qreal noticeSpacing = 10;
  qreal noticeRadius = 12;
  qreal noticeIconSize = 24;
  qreal noticeFont = 15;
  qreal contactSpacing = 10;
  qreal contactFont = 16;
  qreal supportIconSize = 22;
  qreal supportFont = 16;
  qreal supportRadius = 20;
  qreal supportPadY = 6;
  qreal supportPadX = 16;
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

// The about page: the application card, the update card and the links at the foot. Sizes in
// design units.
struct AboutStyle
{
  QMarginsF padding{24, 40, 24, 24}; // around the column of cards
  qreal columnWidth = 360;
  qreal cardGap = 12;
  qreal appCardRadius = 16;
  QMarginsF appCardPadding{20, 28, 20, 24};
  qreal appCardSpacing = 10;
  qreal iconSize = 72; // the application's icon
  qreal iconRadius = 18;
  qreal nameFont = 20;
  qreal versionFont = 14;
  qreal updatePadStart = 16; // the update card, before its symbol
  qreal updateSpacing = 12;
  qreal linkFont = 14;
  qreal linkDotFont = 16; // the dot between the links
  qreal linksBottom = 20; // below the links
};

// The share page: the offer card, the invitation figures and the two ways to share. Sizes in
// design units.
struct ShareStyle
{
  qreal columnWidth = 440;
  qreal cardGap = 16;
  qreal offerPadding = 24;
  qreal offerSpacing = 10;
  qreal giftSize = 64; // the gift's circle
  qreal giftIconSize = 32;
  qreal offerTitleFont = 19;
  qreal offerTextFont = 14;
  qreal inset = 20; // where the figures, the dividers and the actions start inside their cards
  qreal figuresPadY = 6;
  qreal figurePadY = 14; // above and below a figure's row
  qreal figureSpacing = 12;
  qreal figureFont = 16; // a figure's name and value
  qreal actionSpacing = 14;
  qreal actionIconSize = 20; // in its symbol tile
};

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
};

// The pay page: the chosen plan, the payment buttons and the buying notes. Sizes in design units.
struct PayStyle
{
  qreal columnWidth = 520;
  QMarginsF cardPadding{24, 18, 24, 18};
  qreal planSpacing = 6;
  qreal titleFont = 22;
  qreal priceSpacing = 4; // between the unit and the amount
  qreal unitFont = 18;
  qreal priceFont = 40;
  qreal noteFont = 16;
  qreal notesSpacing = 8;
  qreal notesTitleFont = 19;
  qreal notesFont = 16;
};

// The settings page: a column of setting cards, each its name over its value. Sizes in design
// units.
struct SettingsStyle
{
  qreal padding = 40; // around the column
  qreal rowGap = 20;
  qreal rowWidth = 350;
  qreal rowHeight = 60;
  qreal rowRadius = 10;
  QMarginsF rowPadding{16, 6, 12, 6};
  qreal nameFont = 19;
  qreal valueFont = 16;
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
CardRowStyle cardRow();
AboutStyle about();
ShareStyle share();
MessagesStyle messages();
PayStyle pay();
CredentialsStyle credentials();
LaunchStyle launch();
SettingsStyle settings();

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
ReportStyle report();
VpnLogStyle vpnLog();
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

// colour as a style sheet value, alpha included.
QString css(const QColor &colour);

// The brand gradient across rect: left to right (horizontal) or top to bottom.
QLinearGradient brandGradient(const QRectF &rect, Qt::Orientation orientation);

// Fills widget's background with colour (a page's background).
void fillBackground(QWidget *widget, const QColor &colour);

// Gives widget the shadow (a drop-shadow effect: widgets cannot paint outside themselves).
void applyShadow(QWidget *widget, const Shadow &shadow);

} // namespace AppStyle
