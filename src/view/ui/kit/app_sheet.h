#pragma once

#include <QString>

class QWidget;

// The client's one style sheet. A widget that needs a rule says what it is, by its object name
// or by a property set here, and the rule lives in the sheet, built from AppStyle at the
// window's scale. The root sets the sheet on the application, and sets it anew when the scale
// changes. Widgets that paint themselves take their colours from AppStyle directly.
namespace AppSheet {

// The colour of a text, one per role that AppStyle names.
enum class Tone {
  primary,      // AppStyle::textPrimary
  secondary,    // AppStyle::textSecondary
  brand,        // AppStyle::brandStart: a value that stands out
  onBrand,      // on the brand gradient
  messageTitle, // a message's title and date
  messageBody,  // a message's content
  topBarTitle,  // the top bar's name
  appBarTitle,  // a page header's title
  menuName,     // the user card's name
  menuId,       // the user card's id
  homeBar,      // the home page's membership bar
  locations,    // the locations page's mode names
  logHint,      // the log viewer while there is no entry
  accountText,  // the account page's texts
  accountSecondary,
  planTitle, // the plans and pay pages
  planPrice,
  planNote,
  blackGoldTitle, // the tier headers
  goldTitle,
  rechargeNotice,
  switchTitle, // a switch row of the settings page
  switchDetail,
};

// A button that is only its text: its colour, a faint wash of it under the pointer or focused.
enum class TextAction { link, signOut, remove };

// A scroll area whose page shows through; slim: with the light pages' slim scroll bars.
enum class Scroll { clear, slim };

// The kind of a modal card: a dialog (AppDialog, the report dialog) or an action sheet.
enum class Card { dialog, sheet };

void setTone(QWidget *widget, Tone tone);
void setTextAction(QWidget *widget, TextAction action);
void setScroll(QWidget *scrollArea, Scroll scroll);
void setCard(QWidget *card, Card kind);

// The sheet at the current Scale.
QString build();

} // namespace AppSheet
