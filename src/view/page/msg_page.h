#pragma once

#include <QList>
#include <QWidget>

#include "model/msg_data.h"
#include "page/messages_style.h"

class PageContext;
class QVBoxLayout;
class SectionCard;

// "/msg": the service's messages, newest first, one card each (title and date on a line, the
// content below), in a column that scrolls. Opening it asks for the list again; whatever the
// controller holds is shown, and shown again whenever the list changes. It leaves the unread
// mark alone: the menu clears it (MessageCenter::toMessage), the notice that opens this page
// does not.
class MsgPage : public QWidget
{
  Q_OBJECT
public:
  explicit MsgPage(PageContext &app, QWidget *parent = nullptr);

  // Its rules in the application's sheet: the messages' texts.
  static QString sheetRules();

  // The cards shown, in list order.
  const QList<SectionCard *> &cards() const { return _cards; }

private:
  void _refresh();
  SectionCard *_card(const MsgData &message);

  PageContext &_app;
  MessagesStyle _style;
  QWidget *_listBox = nullptr;
  QVBoxLayout *_list = nullptr;
  QList<SectionCard *> _cards;
  QList<MsgData> _shown;
};
