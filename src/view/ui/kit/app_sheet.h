#pragma once

#include <QString>

#include <initializer_list>
#include <utility>

class QColor;
class QWidget;

// The client's one style sheet. A widget that needs a rule says what it is, by its object name
// or by a property set here, and the rule lives in the sheet, built from the styles at the
// window's scale. The kit holds the rules any page may use; a page, the frame and the overlay
// give the rules of their own widgets (their sheetRules()), from their own styles, with the
// helpers below. The root sets the whole sheet on the application, and sets it anew when the
// scale changes. Widgets that paint themselves take their colours from their style directly.
namespace AppSheet {

// The colour of a text, one per role any page may give it.
enum class Tone {
  primary,   // AppStyle::textPrimary
  secondary, // AppStyle::textSecondary
  brand,     // AppStyle::brandStart: a value that stands out
  onBrand,   // on the brand gradient
};

// A scroll area whose page shows through; slim: with the light pages' slim scroll bars.
enum class Scroll { clear, slim };

// The kind of a modal card: a dialog (AppDialog, the report dialog) or an action sheet. Their
// rules are the overlay's (ModalLayer::sheetRules).
enum class Card { dialog, sheet };

void setTone(QWidget *widget, Tone tone);
// A text colour of a part's own, by the name the part gives it; its rule (toneRule) is among the
// part's.
void setTone(QWidget *widget, const char *tone);
// A button that is only its text, by the name its part gives it: its colour, a faint wash of it
// under the pointer or focused (textActionRule, among the part's rules).
void setTextAction(QWidget *widget, const char *action);
void setScroll(QWidget *scrollArea, Scroll scroll);
void setCard(QWidget *card, Card kind);

// The kit's rules at the current Scale; the root adds the parts' after them.
QString build();

// For the parts' rules.
// Design units on the width axis as a style sheet length at the current Scale ("12px").
QString px(double designUnits);
// text with each placeholder (a word in capitals) filled by its value, in one pass, so that a
// value never has a placeholder filled inside it.
QString rule(const QString &text, std::initializer_list<std::pair<const char *, QString>> values);
// The colour of the texts of a part's own tone.
QString toneRule(const char *tone, const QColor &colour);
// The look of a part's own text action, in colour.
QString textActionRule(const char *action, const QColor &colour);

} // namespace AppSheet
