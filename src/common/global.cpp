/*
 * Keeps the client state in one in-memory record and moves it to and from the "profile" entry of
 * the store. Saving turns the record into JSON and then seals its credentials; loading opens them
 * first and then builds the record. Until init has finished, data() gives a default record rather
 * than the stored one.
 */
#include "common/global.h"

#include <QLoggingCategory>

#include <cstdio>

#include <nlohmann/json.hpp>

#include "util/credential_seal.h"
#include "util/sp_util.h"

Q_LOGGING_CATEGORY(lcGlobal, "velka.global", QtInfoMsg)

namespace {

const QString kProfile = QStringLiteral("profile");

std::unique_ptr<GlobalData> &holder()
{
  static std::unique_ptr<GlobalData> data;
  return data;
}

// The three credentials of the profile: token, password and userInfo.realPassword.
template<class Fn> void forEachCredential(Json &profile, Fn fn)
{
  // Missing, non-string and empty credentials are left untouched, so an empty password is stored
  // empty rather than sealed.
  auto visit = [&](Json &value) {
    if (value.is_string() && !value.get_ref<const std::string &>().empty()) {
      value = fn(QString::fromStdString(value.get<std::string>())).toStdString();
    }
  };
  if (auto it = profile.find("token"); it != profile.end()) visit(*it);
  if (auto it = profile.find("password"); it != profile.end()) visit(*it);
  if (auto user = profile.find("userInfo"); user != profile.end() && user->is_object()) {
    if (auto it = user->find("realPassword"); it != user->end()) visit(*it);
  }
}

} // namespace

GlobalData &Global::data()
{
  auto &data = holder();
  if (!data) data = std::make_unique<GlobalData>();
  return *data;
}

Json Global::storedForm(const GlobalData &data)
{
  Json json = data.toJson();
  const QString dir = SpUtil::storeDir();
  forEachCredential(json, [&](const QString &plain) { return CredentialSeal::seal(plain, dir); });
  return json;
}

GlobalData Global::fromStoredForm(const Json &stored)
{
  Json json = stored;
  const QString dir = SpUtil::storeDir();
  forEachCredential(json, [&](const QString &text) { return CredentialSeal::unseal(text, dir); });
  return GlobalData::fromJson(json);
}

QCoro::Task<> Global::init()
{
  co_await SpUtil::getInstance();
  if (SpUtil::haveKey(kProfile).value_or(false)) {
    try {
      auto loaded = SpUtil::getObj<GlobalData>(kProfile, &Global::fromStoredForm);
      // Thrown so that an entry that yields no record takes the same fallback as an unreadable
      // one.
      if (!loaded) throw std::runtime_error("the profile entry is empty");
      // Assigns into the existing object, so references that data() handed out earlier stay valid;
      // resetForTests destroys the object and ends them.
      data() = std::move(*loaded);
    } catch (const std::exception &e) {
      // Nothing is thrown away: the file is kept as it is, and the next save replaces the entry.
      SpUtil::keepAside(QStringLiteral("the profile: %1").arg(QString::fromUtf8(e.what())));
      data() = GlobalData();
    }
  }
}

void Global::saveProfile()
{
  try {
    // Sealing finishes before putObject is called, so when it throws nothing has been handed to
    // the store.
    SpUtil::putObject(kProfile, storedForm(data()));
  } catch (const std::exception &e) {
    // The previous stored profile stays in place.
    qCWarning(lcGlobal) << "the profile was not saved:" << e.what();
  }
}

void Global::resetForTests()
{
  holder().reset();
}
