/*
 * Shows a name line and an ID line with a copy chip inside one clickable card. setUser stores the
 * full texts, and _elide derives the visible labels from them, again after each resize, so a
 * widened card can show more of the text. A click on the chip leaves as copyRequested, apart from
 * the card's own clicked signal.
 */
#include "ui/user_card_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "l10n/s.h"
#include "ui/scale.h"

UserCardView::UserCardView(QWidget *parent)
    : QAbstractButton(parent), _name(new QLabel(this)), _id(new QLabel(this)), _copy(new QPushButton(this))
{
  setObjectName(QStringLiteral("userCard"));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(Scale::w(16), Scale::w(18), Scale::w(12), Scale::w(16));
  column->setSpacing(Scale::w(8));
  _name->setFont(Scale::font(20, QFont::Bold));
  _name->setStyleSheet(QStringLiteral("color: white;"));
  // The labels let the mouse through, so a click on the text presses the card beneath.
  _name->setAttribute(Qt::WA_TransparentForMouseEvents);
  column->addWidget(_name);
  auto *idRow = new QHBoxLayout();
  idRow->setSpacing(Scale::w(8));
  _id->setFont(Scale::font(19));
  _id->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 220);"));
  _id->setAttribute(Qt::WA_TransparentForMouseEvents);
  // A label's text otherwise sets its least width; with a minimum of 1 a long ID can shrink and be
  // elided instead of widening the card.
  _id->setMinimumWidth(1);
  // The ID takes the spare width, and the chip keeps its natural size at the right.
  idRow->addWidget(_id, 1);
  _copy->setText(S::current().copy());
  _copy->setAccessibleName(S::current().copy());
  _copy->setFont(Scale::font(17, QFont::DemiBold));
  _copy->setCursor(Qt::PointingHandCursor);
  _copy->setStyleSheet(
      QStringLiteral(
          "QPushButton { color: white; background: rgba(255, 255, 255, 56); border: none; border-radius: %1px; padding: %2px %3px; }"
          "QPushButton:hover, QPushButton:focus { background: rgba(255, 255, 255, 96); }")
          .arg(Scale::w(12))
          .arg(Scale::w(3))
          .arg(Scale::w(10)));
  connect(_copy, &QPushButton::clicked, this, &UserCardView::copyRequested);
  idRow->addWidget(_copy, 0);
  column->addLayout(idRow);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void UserCardView::setUser(bool signedIn, const QString &username, const QString &eid)
{
  // The arrow is part of the stored line, so firstLine returns it too, and a name that is too long
  // loses it to the ellipsis. The accessible name goes without it.
  _nameText = signedIn ? username + QStringLiteral("  ›") : S::current().signInOrUp();
  _idText = QStringLiteral("ID: ") + eid;
  setAccessibleName(signedIn ? username : S::current().signInOrUp());
  _elide();
}

QString UserCardView::firstLine() const
{
  // The full text, not the elided one on the label.
  return _nameText;
}

QString UserCardView::idLine() const
{
  return _idText;
}

QSize UserCardView::sizeHint() const
{
  // The height follows the fonts and margins through the layout; only the width is a set figure.
  return {Scale::w(220), layout()->sizeHint().height()};
}

void UserCardView::resizeEvent(QResizeEvent *event)
{
  // The base class goes first, then the texts are cut for the new width.
  QAbstractButton::resizeEvent(event);
  _elide();
}

void UserCardView::_elide()
{
  // One line each, cut with an ellipsis.
  const int room = std::max(10, width() - Scale::w(28));
  // The 28 units are the left and right margins, 16 + 12: a card 220 wide leaves 192 for the name.
  // The floor of 10 keeps the room positive on a very narrow card.
  _name->setText(QFontMetrics(_name->font()).elidedText(_nameText, Qt::ElideRight, room));
  _id->setText(QFontMetrics(_id->font()).elidedText(_idText, Qt::ElideRight, std::max(10, _id->width())));
}

void UserCardView::paintEvent(QPaintEvent *)
{
  // At rest the card paints nothing itself, so what lies behind it shows through.
  if (!hasFocus() && !underMouse()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 255, 255, 24));
  painter.drawRoundedRect(QRectF(rect()).adjusted(Scale::w(6), Scale::w(6), -Scale::w(6), -Scale::w(6)), Scale::w(12), Scale::w(12));
}
