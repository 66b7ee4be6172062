#pragma once

#include <QObject>

#include <qcoro/qcorotask.h>

#include "model/user_resp.h"

// The account side of the client: the device session and the signed-in user.
class UserLogic : public QObject
{
  Q_OBJECT
public:
  explicit UserLogic(QObject *parent = nullptr);

  const UserResp &userInfo() const { return _userInfo; }
  void setUserInfo(const UserResp &userInfo);

  // Describes this computer, then checks the session. Completes once the check has started.
  QCoro::Task<> initData();
  // Without a stored token, logs in as this device ("anonymous", the machine identifier as
  // account) and stores the token and password; then loads the user. Returns at once.
  void checkLogin();
  // Loads the user. Returns at once.
  void getUserInfo();

Q_SIGNALS:
  void changed();

private:
  QCoro::Task<> _checkLogin();
  QCoro::Task<> _getUserInfo();

  UserResp _userInfo;
};
