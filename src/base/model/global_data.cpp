#include "model/global_data.h"

#include <QDateTime>

#include "velka_build_config.h"
#include "json/record_io.h"

namespace {

// The stored form: one flat record, its keys in the order the profile has always had them.
struct StoredProfile
{
  static constexpr const char *typeName = "GlobalData";

  // A fresh record's values: an absent key keeps them.
  StoredProfile() : StoredProfile(of(GlobalData())) {}

  QString baseApiUrl;
  QList<QString> baseApiUrlList;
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
  qint64 lastShowTips = 0;
  QString backupDomain;
  bool isManualBackupDomain = false;
  QString h5Domain;
  ConfigData configData;
  bool isShowCheckNotify = true;
  bool startAtLogin = false;
  bool connectAtStart = false;

  static StoredProfile of(const GlobalData &d) { return StoredProfile(d); }

  explicit StoredProfile(const GlobalData &d)
      : baseApiUrl(d.service.baseApiUrl), baseApiUrlList(d.service.baseApiUrlList), isGlobal(d.tunnel.isGlobal), token(d.account.token),
        userDevice(d.account.userDevice), userInfo(d.account.userInfo), selectNode(d.tunnel.selectNode),
        autoSelectName(d.tunnel.autoSelectName), groupList(d.tunnel.groupList), sVipList(d.plans.sVipList), vipList(d.plans.vipList),
        password(d.account.password), userSession(d.account.userSession), lastMsgTime(d.messages.lastMsgTime),
        lastShowTips(d.messages.lastShowTips), backupDomain(d.service.backupDomain), isManualBackupDomain(d.service.isManualBackupDomain),
        h5Domain(d.service.h5Domain), configData(d.service.configData), isShowCheckNotify(d.account.isShowCheckNotify),
        startAtLogin(d.launch.startAtLogin), connectAtStart(d.launch.connectAtStart)
  {}

  GlobalData record() &&
  {
    GlobalData d;
    d.service.baseApiUrl = std::move(baseApiUrl);
    d.service.baseApiUrlList = std::move(baseApiUrlList);
    d.service.backupDomain = std::move(backupDomain);
    d.service.isManualBackupDomain = isManualBackupDomain;
    d.service.h5Domain = std::move(h5Domain);
    d.service.configData = std::move(configData);
    d.account = AccountState{std::move(token),    std::move(userDevice),  std::move(userInfo),
                             std::move(password), std::move(userSession), isShowCheckNotify};
    d.tunnel = TunnelChoice{isGlobal, std::move(selectNode), std::move(autoSelectName), std::move(groupList)};
    d.plans = PlanCache{std::move(sVipList), std::move(vipList)};
    d.messages.lastMsgTime = lastMsgTime;
    d.messages.lastShowTips = lastShowTips;
    d.launch = LaunchChoices{startAtLogin, connectAtStart};
    return d;
  }
};

const auto kFields = std::make_tuple(
    field("baseApiUrl", &StoredProfile::baseApiUrl), field("baseApiUrlList", &StoredProfile::baseApiUrlList),
    field("isGlobal", &StoredProfile::isGlobal), field("token", &StoredProfile::token), field("userDevice", &StoredProfile::userDevice),
    field("userInfo", &StoredProfile::userInfo), field("selectNode", &StoredProfile::selectNode),
    field("autoSelectName", &StoredProfile::autoSelectName), field("groupList", &StoredProfile::groupList),
    field("sVipList", &StoredProfile::sVipList), field("vipList", &StoredProfile::vipList), field("password", &StoredProfile::password),
    field("userSession", &StoredProfile::userSession), field("lastMsgTime", &StoredProfile::lastMsgTime),
    field("lastShowTips", &StoredProfile::lastShowTips), field("backupDomain", &StoredProfile::backupDomain),
    field("isManualBackupDomain", &StoredProfile::isManualBackupDomain), field("h5Domain", &StoredProfile::h5Domain),
    field("configData", &StoredProfile::configData), field("isShowCheckNotify", &StoredProfile::isShowCheckNotify),
    field("startAtLogin", &StoredProfile::startAtLogin), field("connectAtStart", &StoredProfile::connectAtStart));

} // namespace

ServiceSetup::ServiceSetup()
    : baseApiUrl(BuildConfig::apiBaseUrls().at(6)), baseApiUrlList(BuildConfig::apiBaseUrls()), h5Domain(BuildConfig::webSite())
{}

MessageMarks::MessageMarks() : lastShowTips(QDateTime::currentMSecsSinceEpoch()) {}

GlobalData GlobalData::fromJson(const Json &json)
{
  // Absent keys keep the defaults of a fresh record.
  return readRecord(json, kFields).record();
}

Json GlobalData::toJson() const
{
  return writeRecord(StoredProfile::of(*this), kFields);
}
