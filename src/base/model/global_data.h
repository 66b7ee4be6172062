#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "json/json_fwd.h"
#include "model/config_data.h"
#include "model/device_resp.h"
#include "model/group_data.h"
#include "model/node_data.h"
#include "model/user_resp.h"
#include "model/user_session_resp.h"
#include "model/vip_data.h"

// The client state that survives a restart; stored whole as the "profile" entry.
struct GlobalData
{
  static constexpr const char *typeName = "GlobalData";
  static constexpr bool inRegistry = true; // a record type the conversion knows by name

  GlobalData();

  QString baseApiUrl;             // the seventh built-in URL
  QList<QString> baseApiUrlList;  // the eight built-in URLs
  bool isGlobal = false;
  std::optional<QString> token;
  DeviceResp userDevice;
  UserResp userInfo;
  std::optional<NodeData> selectNode;
  QString autoSelectName;
  QList<GroupData> groupList;
  QList<VipData> sVipList;
  QList<VipData> vipList;
  QString password;
  UserSessionResp userSession;
  qint64 lastMsgTime = 0;
  qint64 lastShowTips = 0;  // now, at construction
  QString backupDomain;
  bool isManualBackupDomain = false;
  QString h5Domain;         // the product web site
  ConfigData configData;
  bool isShowCheckNotify = true;
  bool startAtLogin = false;   // the user's choice; the login entry itself says whether it holds
  bool connectAtStart = false; // connect to selectNode when the client starts, while the membership runs

  static GlobalData fromJson(const Json &json);
  Json toJson() const;
  bool operator==(const GlobalData &) const = default;
};
