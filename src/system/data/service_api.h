#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

#include <qcoro/qcorotask.h>

#include "model/device_resp.h"
#include "model/group_resp.h"
#include "model/login_resp.h"
#include "model/msg_resp.h"
#include "model/node_data.h"
#include "model/order_create_resp.h"
#include "model/update_resp.h"
#include "model/user_resp.h"
#include "model/user_session_resp.h"
#include "model/vip_resp.h"

class HttpApi;

// The service's endpoints, one function each: it owns the path, builds the request body in the
// order the service reads it, reads the reply's record and decrypts what comes encrypted.
// Controllers call these, never a path; HttpApi is the transport under them (headers, the
// envelope, retries, the base address). Each takes the client by reference, which outlives
// every request (the root owns it), so a controller gone mid-request leaves nothing dangling.
// Failures are HttpApi's (BaseRespError, UnexpectedStatusError, TransportError, TypeError).
namespace ServiceApi {

// POST /v1/user/login. A device login is "anonymous" with the device's uuid as the account and
// no password; an account login names its type ("password", "register"). referrer: the build's
// flavour for a device login, the referrer the user gave otherwise.
struct Login
{
  QString loginType;
  std::optional<QString> account;  // null when absent
  std::optional<QString> password; // left out when absent
  DeviceResp device;
  std::optional<QString> referrer; // null when absent
};
QCoro::Task<LoginResp> login(HttpApi &api, Login request);

// GET /v1/user: the signed-in user.
QCoro::Task<UserResp> user(HttpApi &api);
// GET /v1/user/user_session: the account's devices.
QCoro::Task<UserSessionResp> sessions(HttpApi &api);
// POST /v1/user/kick_device: signs a device of the account out.
QCoro::Task<> kickDevice(HttpApi &api, std::optional<qint64> eid);
// POST /v1/user/set_password.
QCoro::Task<> setPassword(HttpApi &api, QString oldPassword, QString newPassword);

// POST /v2/vpn/group/list: the locations, by group.
QCoro::Task<GroupResp> groups(HttpApi &api);

// POST /v3/vpn/line/config/encry: the line for a location, its configuration decrypted.
struct Line
{
  QString name;
  QByteArray config; // the core's configuration as the service wrote it
};
QCoro::Task<Line> line(HttpApi &api, std::optional<NodeData> node, bool smart);

// GET /v1/plan/price: the plans.
QCoro::Task<VipResp> plans(HttpApi &api);
// POST /v2/order/create/epay: an order for a plan, paid in the browser.
QCoro::Task<OrderCreateResp> createOrder(HttpApi &api, QString payType, std::optional<qint64> userId, std::optional<qint64> priceId);

// POST /v1/android/version: whether this build has a newer one.
QCoro::Task<UpdateResp> update(HttpApi &api, DeviceResp device);
// The update feed of this system under baseUrl (GET /appcast).
QUrl appcast(const QString &baseUrl, const QString &osType);

// GET /app/message/list.
QCoro::Task<MsgResp> messages(HttpApi &api);

// POST /v1/user/report_log: the log, gzip and Base64, with the longer time limits.
QCoro::Task<> reportLog(HttpApi &api, QString log, std::optional<qint64> lineId, std::optional<QString> nodeName,
                        std::optional<QString> remark, QString vpnStatus);

// GET /app/config under baseUrl: what a base address must answer to count as working.
QUrl configProbe(const QString &baseUrl);

} // namespace ServiceApi
