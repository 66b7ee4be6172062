/*
 * Signs the device in when no token is stored, then loads the user and keeps it both here and in
 * the global data. The public calls start QCoro tasks without awaiting them, so they return before
 * the replies arrive, and changed() announces a loaded user. A failed request is logged and leaves
 * the previous user in place.
 */
#include "logic/user_logic.h"

#include <QLoggingCategory>

#include <nlohmann/json.hpp>

#include "common/app_context.h"
#include "common/global.h"
#include "common/nav_key.h"
#include "logic/common_logic.h"
#include "data/http_api.h"
#include "model/login_resp.h"

Q_LOGGING_CATEGORY(lcUser, "velka.user", QtInfoMsg)

UserLogic::UserLogic(QObject *parent) : QObject(parent), _userInfo(Global::data().userInfo) {}

void UserLogic::setUserInfo(const UserResp &userInfo)
{
  _userInfo = userInfo;
  Q_EMIT changed();
}

QCoro::Task<> UserLogic::initData()
{
  // The device description is filled here once device information is available.
  checkLogin();
  co_return;
}

void UserLogic::checkLogin()
{
  _checkLogin();
}

QCoro::Task<> UserLogic::_checkLogin()
{
  try {
    GlobalData &data = Global::data();
    if (!data.token) {
      Json body = Json::object();
      body["loginType"] = "anonymous";
      // Without a machine identifier the account goes out as JSON null; the key is still sent.
      body["account"] = data.userDevice.uuid ? Json(data.userDevice.uuid->toStdString()) : Json();
      body["device"] = data.userDevice.toJson();
      body["referrer"] = data.userDevice.flavor ? Json(data.userDevice.flavor->toStdString()) : Json();
      const LoginResp reply = co_await HttpApi::instance().post<LoginResp>(QStringLiteral("/v1/user/login"), body);
      // A reply without a password replaces the stored one with an empty string.
      Global::data().password = reply.realPassword.value_or(QString());
      Global::data().token = reply.token;
      Global::saveProfile();
    }
    // Reached at once with a stored token, otherwise after the reply is saved; a failed login
    // jumps to the catch, so no user is requested.
    getUserInfo();
  } catch (const std::exception &e) {
    qCInfo(lcUser) << "device login failed:" << e.what();
  }
}

void UserLogic::getUserInfo()
{
  _getUserInfo();
  // The message list is reloaded with the user, without waiting for it.
  if (AppContext *context = NavKey::context(); context && context->commonLogic()) context->commonLogic()->getMessageList();
}

QCoro::Task<> UserLogic::_getUserInfo()
{
  try {
    const UserResp user = co_await HttpApi::instance().get<UserResp>(QStringLiteral("/v1/user"));
    setUserInfo(user);
    Global::data().userInfo = user;
  } catch (const std::exception &e) {
    qCInfo(lcUser) << "loading the user failed:" << e.what();
  }
}
