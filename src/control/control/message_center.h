#pragma once

#include <QList>
#include <QObject>

#include <functional>

#include <qcoro/qcorotask.h>

#include "model/msg_data.h"
#include "state/profile.h"

class HttpApi;

// The service's messages: the last non-empty list (newest first), whether the newest is newer
// than the user's last visit to the message page (the menu's badge), and the one-time notice of
// a new message (newMessage). The visit and notice times are kept in global's record.
class MessageCenter : public QObject
{
  Q_OBJECT
public:
  // nowMs: wall clock in ms; the system clock when empty.
  MessageCenter(HttpApi &api, ProfileSection<MessageMarks> marks, std::function<qint64()> nowMs, QObject *parent = nullptr);

  const QList<MsgData> &msgList() const { return _msgList; }
  void setMsgList(const QList<MsgData> &list);
  bool hasNewMessage() const { return _hasNewMessage; }
  void setHasNewMessage(bool value); // notifies every time
  // Requests the list; returns at once. Failures change nothing.
  void getMessageList();
  // Recomputes the badge and announces the newest message once.
  void checkHasNewMessage();
  // The user opens the message page from the menu.
  void toMessage();

Q_SIGNALS:
  // msgList() changed.
  void listChanged();
  // hasNewMessage() was set (each time, changed or not).
  void unreadChanged();
  // The newest message is newer than the last notice: the owner shows it, once.
  void newMessage(const MsgData &message);

private:
  QCoro::Task<> _getMessageList();
  qint64 _now() const;

  HttpApi &_api;
  ProfileSection<MessageMarks> _marks;
  std::function<qint64()> _nowMs;
  QList<MsgData> _msgList;
  qint64 _latestMsgTime = 0;
  bool _hasNewMessage = false;
};
