/*
 * Gives the saved client state its starting values and its JSON form. The constructor fills the
 * members whose default needs a call at run time, and the rest take theirs from the declarations.
 * fromJson and toJson share one table, so state written under a key is looked up under the same
 * key after a restart.
 */
#include "model/global_data.h"

#include <QDateTime>

#include "json/record_io.h"
#include "velka_build_config.h"

namespace {
// Renaming a key here leaves values stored under the old key unread.
const auto kFields = std::make_tuple(
    field("baseApiUrl", &GlobalData::baseApiUrl),
    field("baseApiUrlList", &GlobalData::baseApiUrlList),
    field("isGlobal", &GlobalData::isGlobal),
    field("token", &GlobalData::token),
    field("userDevice", &GlobalData::userDevice),
    field("userInfo", &GlobalData::userInfo),
    field("selectNode", &GlobalData::selectNode),
    field("autoSelectName", &GlobalData::autoSelectName),
    field("groupList", &GlobalData::groupList),
    field("sVipList", &GlobalData::sVipList),
    field("vipList", &GlobalData::vipList),
    field("password", &GlobalData::password),
    field("userSession", &GlobalData::userSession),
    field("lastMsgTime", &GlobalData::lastMsgTime),
    field("lastShowTips", &GlobalData::lastShowTips),
    field("backupDomain", &GlobalData::backupDomain),
    field("isManualBackupDomain", &GlobalData::isManualBackupDomain),
    field("h5Domain", &GlobalData::h5Domain),
    field("configData", &GlobalData::configData),
    field("isShowCheckNotify", &GlobalData::isShowCheckNotify),
    field("startAtLogin", &GlobalData::startAtLogin),
    field("connectAtStart", &GlobalData::connectAtStart));
} // namespace

// Index 6 counts from zero, so apiBaseUrls() must have at least seven entries. lastShowTips takes
// the clock, so two fresh records can compare unequal.
GlobalData::GlobalData()
    : baseApiUrl(BuildConfig::apiBaseUrls().at(6)),
      baseApiUrlList(BuildConfig::apiBaseUrls()),
      lastShowTips(QDateTime::currentMSecsSinceEpoch()),
      h5Domain(BuildConfig::webSite())
{
}

GlobalData GlobalData::fromJson(const Json &json)
{
  return readRecord<GlobalData>(json, kFields);
}

Json GlobalData::toJson() const
{
  return writeRecord(*this, kFields);
}
