#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "model/config_data.h"
#include "model/device_resp.h"
#include "model/group_data.h"
#include "model/node_data.h"
#include "model/user_resp.h"
#include "model/user_session_resp.h"
#include "model/vip_data.h"
#include "json/json_fwd.h"

// The client state that survives a restart, in sections: each section has one owner that
// writes it (the others only read). Stored whole as the "profile" entry, one flat object whose
// keys and their order stay as they have always been.

// Which service address is in use, the service's list of them, the user's backup address and
// the service's configuration. Owner: BaseUrlCheck.
struct ServiceSetup
{
  ServiceSetup();
  QString baseApiUrl;            // the seventh built-in URL
  QList<QString> baseApiUrlList; // the eight built-in URLs
  QString backupDomain;
  bool isManualBackupDomain = false;
  QString h5Domain; // the product web site
  ConfigData configData;
  bool operator==(const ServiceSetup &) const = default;
};

// The session and the account: the token, this device's description, the user, the stored
// password and the account's devices, and the one-time notice of the home page. Owner: UserLogic.
struct AccountState
{
  std::optional<QString> token;
  DeviceResp userDevice;
  UserResp userInfo;
  QString password;
  UserSessionResp userSession;
  bool isShowCheckNotify = true;
  bool operator==(const AccountState &) const = default;
};

// The routing mode, the locations and the chosen one. Owner: NodeLogic.
struct TunnelChoice
{
  bool isGlobal = false;
  std::optional<NodeData> selectNode;
  QString autoSelectName;
  QList<GroupData> groupList;
  bool operator==(const TunnelChoice &) const = default;
};

// The last price list, in its two tiers. Owner: VipLogic.
struct PlanCache
{
  QList<VipData> sVipList;
  QList<VipData> vipList;
  bool operator==(const PlanCache &) const = default;
};

// When the user last opened the messages, and when a new one was last told. Owner: MessageCenter.
struct MessageMarks
{
  MessageMarks();
  qint64 lastMsgTime = 0;
  qint64 lastShowTips = 0; // now, at construction
  bool operator==(const MessageMarks &) const = default;
};

// The start-up choices of the settings page. Owner: LaunchLogic.
struct LaunchChoices
{
  bool startAtLogin = false;   // the user's choice; the login entry itself says whether it holds
  bool connectAtStart = false; // connect to the chosen location when the client starts, while the membership runs
  bool operator==(const LaunchChoices &) const = default;
};

struct GlobalData
{
  static constexpr const char *typeName = "GlobalData";
  static constexpr bool inRegistry = true; // a record type the conversion knows by name

  ServiceSetup service;
  AccountState account;
  TunnelChoice tunnel;
  PlanCache plans;
  MessageMarks messages;
  LaunchChoices launch;

  static GlobalData fromJson(const Json &json);
  Json toJson() const;
  bool operator==(const GlobalData &) const = default;
};
