/*
 * Shows the user's name and ID in a clickable card with its own copy button. setUser stores the
 * full texts and _elide writes shortened ones into the labels, again at each resize, so widening
 * the card brings cut text back. The card paints only its highlight; the colours of the labels and
 * the chip come from the application's sheet. Copying is only signalled here, and the owner does
 * the work.
 */
#include "ui/frame/user_card_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "l10n/texts.h"
#include "ui/kit/app_sheet.h"
#include "ui/kit/app_style.h"
#include "ui/kit/scale.h"

namespace {
constexpr char kNameTone[] = "menuName";
constexpr char kIdTone[] = "menuId";
} // namespace

UserCardView::UserCardView(const UserCardStyle &style, QWidget *parent)
    : QAbstractButton(parent), _style(style), _name(new QLabel(this)), _id(new QLabel(this)), _copy(new QPushButton(this))
{
  setObjectName(QStringLiteral("userCard"));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover); // repainted when the pointer comes and goes
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(Scale::w(16), Scale::w(18), Scale::w(12), Scale::w(16));
  column->setSpacing(Scale::w(8));
  // The user's name and number as text, never as markup.
  _name->setTextFormat(Qt::PlainText);
  _id->setTextFormat(Qt::PlainText);
  _name->setFont(Scale::font(20, QFont::Bold));
  AppSheet::setTone(_name, kNameTone);
  // The card is the button, so a click on the name must pass through the label to it; the same
  // goes for the ID.
  _name->setAttribute(Qt::WA_TransparentForMouseEvents);
  column->addWidget(_name);
  auto *idRow = new QHBoxLayout();
  idRow->setSpacing(Scale::w(8));
  _id->setFont(Scale::font(19));
  AppSheet::setTone(_id, kIdTone);
  _id->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Without this the label would insist on the width of its whole text and could not shrink to be
  // shortened.
  _id->setMinimumWidth(1);
  idRow->addWidget(_id, 1);
  _copy->setObjectName(QStringLiteral("userCardCopy"));
  _copy->setText(Texts::current().copy());
  _copy->setAccessibleName(Texts::current().copy());
  _copy->setFont(Scale::font(17, QFont::DemiBold));
  _copy->setCursor(Qt::PointingHandCursor);
  // The chip takes its own clicks, so copying does not also fire the card's clicked signal.
  connect(_copy, &QPushButton::clicked, this, &UserCardView::copyRequested);
  idRow->addWidget(_copy, 0);
  column->addLayout(idRow);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void UserCardView::setUser(bool signedIn, const QString &username, const QString &eid)
{
  // The arrow belongs to the shown line only; the accessible name below leaves it out so that a
  // screen reader doesn't read it.
  _nameText = signedIn ? username + QStringLiteral("  ›") : Texts::current().signInOrUp();
  _idText = QStringLiteral("ID: ") + eid;
  setAccessibleName(signedIn ? username : Texts::current().signInOrUp());
  _elide();
}

QString UserCardView::firstLine() const
{
  return _nameText;
}

QString UserCardView::idLine() const
{
  return _idText;
}

QSize UserCardView::sizeHint() const
{
  // The vertical size policy is Fixed, so this height, the rows plus margins and spacing, is the
  // one a layout gives the card.
  return {Scale::w(220), layout()->sizeHint().height()};
}

void UserCardView::resizeEvent(QResizeEvent *event)
{
  QAbstractButton::resizeEvent(event);
  _elide();
}

void UserCardView::_elide()
{
  // One line each, cut with an ellipsis.
  const int room = std::max(10, width() - Scale::w(28));
  // The name has the card's width less the side margins, 16 + 12 = 28 units: 192 of 220 at scale
  // 1.
  _name->setText(QFontMetrics(_name->font()).elidedText(_nameText, Qt::ElideRight, room));
  // The ID shares its row with the chip, so it is cut to its label's own width. The floor of 10
  // covers a label not yet laid out.
  _id->setText(QFontMetrics(_id->font()).elidedText(_idText, Qt::ElideRight, std::max(10, _id->width())));
}

void UserCardView::paintEvent(QPaintEvent *)
{
  // At rest nothing is painted, and what lies behind the card shows through.
  if (!hasFocus() && !underMouse()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(_style.hoverFill);
  const int inset = Scale::w(6);
  painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), Scale::w(_style.radius), Scale::w(_style.radius));
}

QString UserCardView::sheetRules()
{
  using AppSheet::px;
  // These rules follow the standard style; a style given to the constructor affects only the
  // highlight painted above.
  const UserCardStyle style = UserCardStyle::standard();
  return AppSheet::toneRule(kNameTone, style.name) + AppSheet::toneRule(kIdTone, style.id) +
         AppSheet::rule(
             QStringLiteral(
                 "#userCard QPushButton#userCardCopy { color: CHIPTEXT; background: CHIPFILL; border: none; border-radius: CHIPROUND; "
                 "padding: CHIPY CHIPX; }"
                 "#userCard QPushButton#userCardCopy:hover, #userCard QPushButton#userCardCopy:focus { background: CHIPHOVER; }"),
             {{"CHIPTEXT", AppStyle::css(style.chipText)},
              {"CHIPFILL", AppStyle::css(style.chipFill)},
              {"CHIPHOVER", AppStyle::css(style.chipHoverFill)},
              {"CHIPROUND", px(style.chipRadius)},
              {"CHIPY", px(3)},
              {"CHIPX", px(10)}});
}
