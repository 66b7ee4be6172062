/*
 * Loads the service's messages and works out the badge and the one-time notice from two stored
 * times. A load sets the list and the newest time before the check compares that time with the
 * last visit and the last notice. A visit moves its time to now and runs the same check.
 */
#include "control/message_center.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QPointer>

#include <nlohmann/json.hpp>

#include "common/detached_task.h"
#include "data/http_api.h"
#include "data/service_api.h"
#include "model/msg_resp.h"
#include "state/profile.h"

Q_LOGGING_CATEGORY(lcMessages, "velka.messages", QtInfoMsg)

MessageCenter::MessageCenter(HttpApi &api, ProfileSection<MessageMarks> marks, std::function<qint64()> nowMs, QObject *parent)
    : QObject(parent), _api(api), _marks(marks), _nowMs(std::move(nowMs))
{}

qint64 MessageCenter::_now() const
{
  return _nowMs ? _nowMs() : QDateTime::currentMSecsSinceEpoch();
}

void MessageCenter::setMsgList(const QList<MsgData> &list)
{
  _msgList = list;
  Q_EMIT listChanged();
}

void MessageCenter::setHasNewMessage(bool value)
{
  _hasNewMessage = value;
  Q_EMIT unreadChanged();
}

void MessageCenter::getMessageList()
{
  runDetached(lcMessages, "loading the messages", _getMessageList());
}

QCoro::Task<> MessageCenter::_getMessageList()
{
  QPointer<MessageCenter> self(this);
  try {
    const MsgResp resp = co_await ServiceApi::messages(_api);
    if (!self || !resp.list || resp.list->isEmpty()) co_return;
    setMsgList(*resp.list);
    // A first message without a time counts as 0, so a stored visit time of 0 or more already
    // covers it.
    _latestMsgTime = resp.list->first().createTime.value_or(0);
    checkHasNewMessage();
  } catch (const std::exception &e) {
    qCDebug(lcMessages) << "message list not loaded:" << e.what();
  }
}

void MessageCenter::checkHasNewMessage()
{
  MessageMarks &data = _marks.edit();
  if (data.lastMsgTime >= _latestMsgTime) {
    setHasNewMessage(false);
    return;
  }
  setHasNewMessage(true);
  // With visit 100, notice 150 and newest 200, the badge goes on and the message is announced; if
  // the notice time becomes 250, the next check keeps the badge but announces nothing.
  if (_msgList.isEmpty() || data.lastShowTips >= _latestMsgTime) return;
  // Each newest message is announced once: the time is advanced before the notice.
  data.lastShowTips = _now();
  _marks.save();
  Q_EMIT newMessage(_msgList.first());
}

void MessageCenter::toMessage()
{
  _marks.edit().lastMsgTime = _now();
  _marks.save();
  // The badge goes off here unless the newest message's time is later than the visit time just
  // stored.
  checkHasNewMessage();
}
