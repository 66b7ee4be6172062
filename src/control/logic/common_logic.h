#pragma once

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

#include "logic/base_url_check.h"
#include "logic/message_center.h"

class Global;
class HttpApi;
class UiHost;

// The service as a whole: which API base URL answers (BaseUrlCheck: the failover, the backup
// address, the service's configuration) and the service's messages (MessageCenter). The screens
// and the root talk to this one controller; the two parts behind it are its own.
class CommonLogic : public QObject
{
  Q_OBJECT
public:
  using Timing = BaseUrlCheck::Timing;
  using InitializeLogics = BaseUrlCheck::InitializeLogics;

  // The addresses, the backup and the message marks are kept in global's record; ui announces
  // a new message. Nothing is probed until startLoading().
  CommonLogic(HttpApi &api, UiHost &ui, Global &global, InitializeLogics initializeLogics, QObject *parent = nullptr);
  CommonLogic(HttpApi &api, UiHost &ui, Global &global, InitializeLogics initializeLogics, const Timing &timing, QObject *parent = nullptr);

  // Takes the active address as the backup when none was entered, then runs the first check.
  void startLoading() { _check->startLoading(); }

  // Runs one check, or joins the one running (whose force then applies).
  QFuture<void> checkDomain(bool force = false) { return _check->checkDomain(force); }
  // A forced check (joining one that runs); yields whether an address answered.
  QCoro::Task<bool> checkDomainAnswered() { return _check->checkDomainAnswered(); }
  void clearDomainCache() { _check->clearDomainCache(); }

  QString backUpDomain() const { return _check->backUpDomain(); }
  // The trimmed text the user confirmed in the settings; tried at the next check. An address
  // that is not https:// (plain http only to a loopback address) is refused: false, nothing
  // changes.
  bool setBackUpDomain(const QString &value) { return _check->setBackUpDomain(value); }
  bool isManualBackupDomain() const { return _check->isManualBackupDomain(); }
  bool allDomainsFailed() const { return _check->allDomainsFailed(); }
  // The service's configuration from the last successful check (the stored one before that).
  const ConfigData &configData() const { return _check->configData(); }
  // The product web site the service named last (its "openAdAddress"): invitation links.
  QString h5Domain() const { return _check->h5Domain(); }
  int failedCheckCount() const { return _check->failedCheckCount(); }
  // The nominal delay (seconds) of the armed retry timer, if any.
  std::optional<int> retryDelaySeconds() const { return _check->retryDelaySeconds(); }

  // Messages: the last non-empty list (newest first), and whether the newest is newer than
  // the user's last visit to the message page.
  const QList<MsgData> &msgList() const { return _messages->msgList(); }
  void setMsgList(const QList<MsgData> &list) { _messages->setMsgList(list); }
  bool hasNewMessage() const { return _messages->hasNewMessage(); }
  void setHasNewMessage(bool value) { _messages->setHasNewMessage(value); } // notifies every time
  // Requests the list; returns at once. Failures change nothing.
  void getMessageList() { _messages->getMessageList(); }
  // Recomputes the badge and announces the newest message once.
  void checkHasNewMessage() { _messages->checkHasNewMessage(); }
  // The user opens the message page from the menu.
  void toMessage() { _messages->toMessage(); }

Q_SIGNALS:
  // Either part changed.
  void changed();
  // A failed check armed the retry timer with this nominal delay.
  void retryScheduled(int delaySeconds);

private:
  BaseUrlCheck *_check;
  MessageCenter *_messages;
};
