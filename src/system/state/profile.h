#pragma once

#include <QStringList>

#include <utility>

#include <qcoro/qcorotask.h>

#include "model/global_data.h"

class Profile;

// One section of the profile, handed to the part that owns it: only that part writes the
// section (edit(), then save()); it may read the whole record.
template<class S> class ProfileSection
{
public:
  ProfileSection(Profile &profile, S GlobalData::*member) : _profile(&profile), _member(member) {}

  const S &operator*() const;
  const S *operator->() const { return &**this; }
  S &edit();
  // Starts writing the whole profile; returns at once.
  void save();
  const GlobalData &whole() const;
  const Profile &profile() const { return *_profile; }

private:
  Profile *_profile;
  S GlobalData::*_member;
};

// The holder of the one persisted client state of the process. The root hands each section to
// its owner (the controllers) and the whole record, to read, to those that only read it (the
// service client, the update check); only the root (and tests, which stand in for it) reach the
// process's one holder directly.
class Profile
{
public:
  ProfileSection<ServiceSetup> service() { return {*this, &GlobalData::service}; }
  ProfileSection<AccountState> account() { return {*this, &GlobalData::account}; }
  ProfileSection<TunnelChoice> tunnel() { return {*this, &GlobalData::tunnel}; }
  ProfileSection<PlanCache> plans() { return {*this, &GlobalData::plans}; }
  ProfileSection<MessageMarks> messages() { return {*this, &GlobalData::messages}; }
  ProfileSection<LaunchChoices> launch() { return {*this, &GlobalData::launch}; }

  // The process's one holder.
  static Profile &holder();
  // Its record and its save: data() is holder().record(), saveProfile() holder().save().
  static GlobalData &data() { return holder().record(); }
  static void saveProfile() { holder().save(); }

  // The one record.
  GlobalData &record() { return _data; }
  const GlobalData &record() const { return _data; }
  // Starts writing the record under "profile", with the credentials sealed, and returns at once.
  void save();

  // Loads the stored profile, if any, into data(). A profile that cannot be read (not
  // JSON, not an object, refused by the reader) is kept aside beside the store and the
  // client starts with the default record. A sealed credential that no longer opens (a
  // lost key, a profile from another user or computer) is dropped alone and logged: the
  // device login replaces it, and the rest of the profile stays.
  static QCoro::Task<> init();

  // Uses url as the only API base URL for the rest of this run. The stored profile keeps the
  // addresses it had: every later save writes those, not the override nor a list the service
  // sends while it holds.
  static void overrideBaseUrlForRun(const QString &url);

  // The stored text form of data(): credentials sealed. Throws if sealing fails.
  static Json storedForm(const GlobalData &data);
  // The inverse: credentials opened (plain ones taken as they are), then read. A sealed
  // credential that does not open is left out (read as absent) and its key added to dropped.
  static GlobalData fromStoredForm(const Json &json, QStringList *dropped = nullptr);

private:
  Profile() = default;

  GlobalData _data;
};

template<class S> const S &ProfileSection<S>::operator*() const
{
  return _profile->record().*_member;
}

template<class S> S &ProfileSection<S>::edit()
{
  return _profile->record().*_member;
}

template<class S> void ProfileSection<S>::save()
{
  _profile->save();
}

template<class S> const GlobalData &ProfileSection<S>::whole() const
{
  return std::as_const(*_profile).record();
}
