#include "state/profile.h"

#include <QLoggingCategory>

#include <cstdio>
#include <optional>

#include <nlohmann/json.hpp>

#include "state/credential_seal.h"
#include "state/prefs_store.h"

Q_LOGGING_CATEGORY(lcProfile, "velka.profile", QtInfoMsg)

namespace {

const QString kProfile = QStringLiteral("profile");

// The addresses the stored profile had when this run's override took over.
struct StoredBaseUrls
{
  QString baseApiUrl;
  QList<QString> baseApiUrlList;
};
std::optional<StoredBaseUrls> &storedBaseUrls()
{
  static std::optional<StoredBaseUrls> urls;
  return urls;
}

// The three credentials of the profile: token, password and userInfo.realPassword. fn maps
// a non-empty text to its new form, or to nothing: the credential is then left out.
template<class Fn> void forEachCredential(Json &profile, Fn fn)
{
  auto visit = [&](Json &object, const char *key, const char *name) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string() || it->template get_ref<const std::string &>().empty()) return;
    if (const std::optional<QString> mapped = fn(QString::fromStdString(it->template get<std::string>()), name))
      *it = mapped->toStdString();
    else
      object.erase(it);
  };
  visit(profile, "token", "token");
  visit(profile, "password", "password");
  if (auto user = profile.find("userInfo"); user != profile.end() && user->is_object())
    visit(*user, "realPassword", "userInfo.realPassword");
}

} // namespace

Profile &Profile::holder()
{
  static Profile global;
  return global;
}

Json Profile::storedForm(const GlobalData &data)
{
  Json json = data.toJson();
  const QString dir = PrefsStore::storeDir();
  forEachCredential(json, [&](const QString &plain, const char *) { return std::optional<QString>(CredentialSeal::seal(plain, dir)); });
  return json;
}

GlobalData Profile::fromStoredForm(const Json &stored, QStringList *dropped)
{
  Json json = stored;
  const QString dir = PrefsStore::storeDir();
  forEachCredential(json, [&](const QString &text, const char *name) -> std::optional<QString> {
    try {
      return CredentialSeal::unseal(text, dir);
    } catch (const std::exception &e) {
      qCDebug(lcProfile) << name << "does not open:" << e.what();
      if (dropped) dropped->append(QString::fromLatin1(name));
      return std::nullopt;
    }
  });
  return GlobalData::fromJson(json);
}

QCoro::Task<> Profile::init()
{
  storedBaseUrls().reset(); // a fresh load starts a run without an override
  co_await PrefsStore::getInstance();
  if (PrefsStore::haveKey(kProfile).value_or(false)) {
    try {
      QStringList dropped;
      const std::optional<Json> stored = PrefsStore::getObject(kProfile);
      if (!stored) throw std::runtime_error("the profile entry is empty");
      data() = fromStoredForm(*stored, &dropped);
      if (!dropped.isEmpty()) {
        qCWarning(lcProfile).noquote() << "sealed credentials that no longer open were dropped (" + dropped.join(QStringLiteral(", ")) +
                                              "); the device login replaces them";
      }
    } catch (const std::exception &e) {
      // Nothing is thrown away: the file is kept as it is, and the next save replaces the entry.
      PrefsStore::keepAside(QStringLiteral("the profile: %1").arg(QString::fromUtf8(e.what())));
      data() = GlobalData();
    }
  }
}

void Profile::save()
{
  try {
    Json stored = storedForm(_data);
    if (const auto &urls = storedBaseUrls()) {
      stored["baseApiUrl"] = urls->baseApiUrl.toStdString();
      Json list = Json::array();
      for (const QString &url : urls->baseApiUrlList)
        list.push_back(url.toStdString());
      stored["baseApiUrlList"] = std::move(list);
    }
    PrefsStore::putObject(kProfile, stored);
  } catch (const std::exception &e) {
    // The previous stored profile stays in place.
    qCWarning(lcProfile) << "the profile was not saved:" << e.what();
  }
}

void Profile::overrideBaseUrlForRun(const QString &url)
{
  ServiceSetup &current = data().service;
  if (!storedBaseUrls()) storedBaseUrls() = StoredBaseUrls{current.baseApiUrl, current.baseApiUrlList};
  current.baseApiUrl = url;
  current.baseApiUrlList = {url};
}
