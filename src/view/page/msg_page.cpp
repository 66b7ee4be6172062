#include "page/msg_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "control/message_center.h"
#include "l10n/texts.h"
#include "text/message_time.h"
#include "ui/kit/accessible_roles.h"
#include "ui/kit/app_sheet.h"
#include "ui/kit/app_style.h"
#include "ui/kit/display_text.h"
#include "ui/kit/page_context.h"
#include "ui/kit/scale.h"
#include "ui/kit/section_card.h"

namespace {

constexpr char kTitleTone[] = "messageTitle"; // a message's title and date
constexpr char kBodyTone[] = "messageBody";   // its content

// Text from the service: plain (never read as markup), selectable, wrapped where asked.
QLabel *messageText(const QString &text, QWidget *parent, double fontSize, const char *tone, bool wrap)
{
  auto *label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->setFont(Scale::font(fontSize));
  AppSheet::setTone(label, tone);
  label->setWordWrap(wrap);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

} // namespace

MsgPage::MsgPage(PageContext &app, QWidget *parent) : QWidget(parent), _app(app), _style(MessagesStyle::standard())
{
  setObjectName(QStringLiteral("msgPage"));
  AppStyle::fillBackground(this, AppStyle::settingsBackground);

  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto *scroll = new QScrollArea(this);
  // The messages hold no control: the area itself is the stop that the arrow keys scroll, named
  // after the list it holds.
  scroll->setAccessibleName(Texts::current().menuMsg());
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  AppSheet::setScroll(scroll, AppSheet::Scroll::slim);
  auto *content = new QWidget(scroll);
  auto *centre = new QHBoxLayout(content);
  centre->setContentsMargins(Scale::margins(_style.padding));
  // The column of cards, centred: as wide as a card may be, or the page when that is narrower.
  _listBox = new QWidget(content);
  _listBox->setObjectName(QStringLiteral("msgList"));
  // A list of messages to assistive technology, each card an item read as title, date, text.
  AccessibleRoles::setRole(_listBox, QAccessible::List);
  _listBox->setAccessibleName(Texts::current().menuMsg());
  _listBox->setMaximumWidth(Scale::w(_style.cardWidth));
  _listBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  _list = new QVBoxLayout(_listBox);
  _list->setContentsMargins(0, 0, 0, 0);
  _list->setSpacing(Scale::w(_style.cardGap));
  _list->addStretch(1);
  centre->addWidget(_listBox);
  scroll->setWidget(content);
  outer->addWidget(scroll);

  connect(_app.messageCenter(), &MessageCenter::listChanged, this, &MsgPage::_refresh);
  _refresh();
  _app.messageCenter()->getMessageList();
}

void MsgPage::_refresh()
{
  // The controller also reports the unread mark and the addresses: only a new list rebuilds,
  // so that a selection in a card survives those.
  const QList<MsgData> &list = _app.messageCenter()->msgList();
  if (list == _shown) return;
  _shown = list;
  for (SectionCard *card : std::as_const(_cards))
    delete card;
  _cards.clear();
  for (const MsgData &message : list) {
    SectionCard *card = _card(message);
    _list->insertWidget(int(_cards.size()), card); // above the closing stretch
    _cards.append(card);
  }
}

SectionCard *MsgPage::_card(const MsgData &message)
{
  auto *card = new SectionCard(AppStyle::sectionCard(_style.cardRadius), _listBox);
  card->setObjectName(QStringLiteral("msgCard"));
  AccessibleRoles::setRole(card, QAccessible::ListItem);
  card->setAccessibleName(message.title.value_or(QString()));
  card->setMaximumWidth(Scale::w(_style.cardWidth));
  card->setMinimumHeight(Scale::w(_style.cardHeight));
  card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto *column = new QVBoxLayout(card);
  column->setContentsMargins(0, Scale::w(_style.cardPadY), 0, Scale::w(_style.cardPadY));
  column->setSpacing(0);

  auto *head = new QHBoxLayout();
  head->setContentsMargins(Scale::w(_style.textPadX), 0, Scale::w(_style.textPadX), 0);
  head->setSpacing(Scale::w(_style.headSpacing));
  QLabel *title = messageText(DisplayText::bounded(message.title.value_or(QString()), 3, 200), card, _style.titleFont, kTitleTone, true);
  title->setObjectName(QStringLiteral("msgTitle"));
  head->addWidget(title, 1, Qt::AlignTop);
  QLabel *date = messageText(MessageTime::timestampToDateStr(message.createTime.value_or(0)), card, _style.dateFont, kTitleTone, false);
  date->setObjectName(QStringLiteral("msgDate"));
  head->addWidget(date, 0, Qt::AlignTop);
  column->addLayout(head);
  column->addSpacing(Scale::w(_style.bodyGap));

  auto *body = new QHBoxLayout();
  body->setContentsMargins(Scale::w(_style.textPadX), 0, Scale::w(_style.textPadX), 0);
  QLabel *content =
      messageText(DisplayText::bounded(message.content.value_or(QString()), 40, 4000), card, _style.bodyFont, kBodyTone, true);
  content->setObjectName(QStringLiteral("msgContent"));
  card->setAccessibleDescription(date->text() + QStringLiteral(". ") + content->text());
  body->addWidget(content);
  column->addLayout(body);
  column->addStretch(1);
  return card;
}

QString MsgPage::sheetRules()
{
  return AppSheet::toneRule(kTitleTone, AppStyle::messageTitle) + AppSheet::toneRule(kBodyTone, AppStyle::messageBody);
}
