#include "ui/kit/app_sheet.h"

#include <QColor>
#include <QRegularExpression>
#include <QVariant>
#include <QWidget>

#include <algorithm>

#include "ui/kit/app_style.h"
#include "ui/kit/scale.h"

namespace {

using AppSheet::Card;
using AppSheet::Scroll;
using AppSheet::Tone;

const char *name(Tone tone)
{
  switch (tone) {
  case Tone::primary:
    return "primary";
  case Tone::secondary:
    return "secondary";
  case Tone::brand:
    return "brand";
  case Tone::onBrand:
    return "onBrand";
  }
  return "";
}

// The word slim is also written by hand in the selector of scrollAreas(), so both places must
// change together. The word clear has no selector of its own: such an area gets only the rules for
// [scroll].
const char *name(Scroll scroll)
{
  return scroll == Scroll::slim ? "slim" : "clear";
}

// Both words are repeated by hand in the DIALOG and SHEET selectors of dialogs(). Changed only
// here, a card would match neither set of rules.
const char *name(Card card)
{
  return card == Card::sheet ? "sheet" : "dialog";
}

QString tones()
{
  using namespace AppStyle;
  const std::pair<Tone, QColor> colours[] = {
      {Tone::primary, textPrimary},
      {Tone::secondary, textSecondary},
      {Tone::brand, brandStart},
      {Tone::onBrand, onBrand},
  };
  QString sheet;
  for (const auto &[tone, colour] : colours)
    sheet += AppSheet::toneRule(name(tone), colour);
  return sheet;
}

QString scrollAreas()
{
  const QColor handle(0, 0, 0, qRound(0.18 * 255));
  const QColor handleHover(0, 0, 0, qRound(0.32 * 255));
  return AppSheet::rule(
      QStringLiteral("QScrollArea[scroll], QScrollArea[scroll] > QWidget > QWidget { background: transparent; }"
                     "SLIM QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }"
                     "SLIM QScrollBar::handle:vertical { background: HANDLE; border-radius: 2px; min-height: 24px; }"
                     "SLIM QScrollBar::handle:vertical:hover { background: HOVER; }"
                     "SLIM QScrollBar::add-line:vertical, SLIM QScrollBar::sub-line:vertical { height: 0; }"
                     "SLIM QScrollBar::add-page:vertical, SLIM QScrollBar::sub-page:vertical { background: transparent; }"),
      {{"SLIM", QStringLiteral("QScrollArea[scroll=\"slim\"]")}, {"HANDLE", AppStyle::css(handle)}, {"HOVER", AppStyle::css(handleHover)}});
}

QString fields()
{
  // The sign-in pages' fields: the box is the field's own.
  return AppSheet::rule(QStringLiteral("InputField QLineEdit { background: transparent; border: none; color: FIELDTEXT; }"),
                        {{"FIELDTEXT", AppStyle::css(AppStyle::field().text)}});
}

} // namespace

void AppSheet::setTone(QWidget *widget, Tone tone)
{
  setTone(widget, name(tone));
}

void AppSheet::setTone(QWidget *widget, const char *tone)
{
  widget->setProperty("tone", QLatin1String(tone));
}

void AppSheet::setTextAction(QWidget *widget, const char *action)
{
  widget->setProperty("textAction", QLatin1String(action));
}

// The selectors start at QScrollArea: on another kind of scrolling widget, such as a list view,
// the property changes nothing.
void AppSheet::setScroll(QWidget *scrollArea, Scroll scroll)
{
  scrollArea->setProperty("scroll", QLatin1String(name(scroll)));
}

// The property alone is not enough: the selectors in dialogs() also require the object name
// dialogCard, which is not set here.
void AppSheet::setCard(QWidget *card, Card kind)
{
  card->setProperty("card", QLatin1String(name(kind)));
}

QString AppSheet::build()
{
  return tones() + scrollAreas() + fields();
}

QString AppSheet::px(double designUnits)
{
  return QString::number(Scale::w(designUnits)) + QStringLiteral("px");
}

QString AppSheet::rule(const QString &text, std::initializer_list<std::pair<const char *, QString>> values)
{
  static const QRegularExpression placeholder(QStringLiteral("\\b[A-Z][A-Z]+\\b"));
  QString filled;
  qsizetype done = 0;
  for (const QRegularExpressionMatch &match : placeholder.globalMatch(text)) {
    const auto found =
        std::find_if(values.begin(), values.end(), [&match](const auto &value) { return match.captured() == QLatin1String(value.first); });
    Q_ASSERT_X(found != values.end(), "AppSheet", "a placeholder without a value");
    if (found == values.end()) continue;
    filled += QStringView(text).mid(done, match.capturedStart() - done);
    filled += found->second;
    done = match.capturedEnd();
  }
  filled += QStringView(text).mid(done);
  return filled;
}

QString AppSheet::toneRule(const char *tone, const QColor &colour)
{
  return QStringLiteral("*[tone=\"%1\"] { color: %2; }").arg(QLatin1String(tone), AppStyle::css(colour));
}

QString AppSheet::textActionRule(const char *action, const QColor &colour)
{
  QColor wash = colour;
  wash.setAlpha(24);
  return rule(QStringLiteral("QPushButton[textAction=\"NAME\"] { color: COLOUR; border: none; border-radius: 6px; padding: 4px 8px; "
                             "background: transparent; }"
                             "QPushButton[textAction=\"NAME\"]:hover, QPushButton[textAction=\"NAME\"]:focus { background: WASH; }"),
              {{"NAME", QLatin1String(action)}, {"COLOUR", AppStyle::css(colour)}, {"WASH", AppStyle::css(wash)}});
}
