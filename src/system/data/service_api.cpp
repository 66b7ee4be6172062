#include "data/service_api.h"

#include <nlohmann/json.hpp>

#include "data/encrypt_utils.h"
#include "data/http_api.h"
#include "data/http_api_records.h"
#include "json/record_io.h"

namespace ServiceApi {

QCoro::Task<LoginResp> login(HttpApi &api, Login request)
{
  Json body = Json::object();
  body["loginType"] = request.loginType.toStdString();
  body["account"] = RecordIo::toJsonValue(request.account);
  if (request.password) body["password"] = request.password->toStdString();
  body["device"] = request.device.toJson();
  body["referrer"] = RecordIo::toJsonValue(request.referrer);
  co_return co_await api.post<LoginResp>(QStringLiteral("/v1/user/login"), std::move(body));
}

QCoro::Task<UserResp> user(HttpApi &api)
{
  co_return co_await api.get<UserResp>(QStringLiteral("/v1/user"));
}

QCoro::Task<UserSessionResp> sessions(HttpApi &api)
{
  co_return co_await api.get<UserSessionResp>(QStringLiteral("/v1/user/user_session"));
}

QCoro::Task<> kickDevice(HttpApi &api, std::optional<qint64> eid)
{
  Json body = Json::object();
  body["eid"] = eid ? Json(*eid) : Json();
  co_await api.post<QString>(QStringLiteral("/v1/user/kick_device"), std::move(body));
}

QCoro::Task<> setPassword(HttpApi &api, QString oldPassword, QString newPassword)
{
  Json body = Json::object();
  body["oldPassword"] = oldPassword.toStdString();
  body["password"] = newPassword.toStdString();
  co_await api.post<std::optional<QString>>(QStringLiteral("/v1/user/set_password"), std::move(body));
}

QCoro::Task<GroupResp> groups(HttpApi &api)
{
  co_return co_await api.post<GroupResp>(QStringLiteral("/v2/vpn/group/list"));
}

QCoro::Task<Line> line(HttpApi &api, std::optional<NodeData> node, bool smart)
{
  Json body = Json::object();
  body["vpn_node"] = node ? node->toJson() : Json();
  body["version"] = 5;
  body["osType"] = "windows";
  body["isSmart"] = smart;
  const LineConfigResp reply = co_await api.post<LineConfigResp>(QStringLiteral("/v3/vpn/line/config/encry"), std::move(body));
  co_return Line{reply.name.value_or(QString()), EncryptUtils::aesDecrypt(reply.config.value_or(QString()).toUtf8())};
}

QCoro::Task<VipResp> plans(HttpApi &api)
{
  co_return co_await api.get<VipResp>(QStringLiteral("/v1/plan/price"));
}

QCoro::Task<OrderCreateResp> createOrder(HttpApi &api, QString payType, std::optional<qint64> userId, std::optional<qint64> priceId)
{
  Json body = Json::object();
  body["payFrom"] = "";
  body["payType"] = payType.toStdString();
  body["userId"] = userId ? Json(*userId) : Json();
  body["returnUrl"] = "";
  body["priceId"] = priceId ? Json(*priceId) : Json();
  body["device"] = "mobile";
  co_return co_await api.post<OrderCreateResp>(QStringLiteral("/v2/order/create/epay"), std::move(body));
}

QCoro::Task<UpdateResp> update(HttpApi &api, DeviceResp device)
{
  Json body = Json::object();
  body["appVersion"] = RecordIo::toJsonValue(device.appVersionName);
  body["appBuild"] = RecordIo::toJsonValue(device.appVersionCode);
  body["flavor"] = RecordIo::toJsonValue(device.flavor);
  body["osType"] = RecordIo::toJsonValue(device.osType);
  co_return co_await api.post<UpdateResp>(QStringLiteral("/v1/android/version"), std::move(body));
}

QUrl appcast(const QString &baseUrl, const QString &osType)
{
  return QUrl(baseUrl + QStringLiteral("/appcast?osType=") + osType);
}

QCoro::Task<MsgResp> messages(HttpApi &api)
{
  co_return co_await api.get<MsgResp>(QStringLiteral("/app/message/list"));
}

QCoro::Task<> reportLog(HttpApi &api, QString log, std::optional<qint64> lineId, std::optional<QString> nodeName,
                        std::optional<QString> remark, QString vpnStatus)
{
  Json body = Json::object();
  body["logContent"] = HttpApi::gzipBase64(log).toStdString();
  if (nodeName) body["nodeName"] = nodeName->toStdString();
  if (lineId) body["lineId"] = *lineId;
  body["vpnStatus"] = vpnStatus.toStdString();
  body["networkType"] = "windows";
  if (remark) body["remark"] = remark->toStdString();
  co_await api.postData(QStringLiteral("/v1/user/report_log"), std::move(body), HttpApi::Limits::report);
}

QUrl configProbe(const QString &baseUrl)
{
  return QUrl(baseUrl + QStringLiteral("/app/config"));
}

} // namespace ServiceApi
