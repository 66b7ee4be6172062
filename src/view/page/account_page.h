#pragma once

#include <QList>
#include <QWidget>

#include <optional>

#include "model/user_session_data.h"
#include "page/account_style.h"

class ElidedLabel;
class PageContext;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class CardButton;
class SectionCard;

// "/account": the membership card (opens the plans), the device number, username and password,
// the devices of the account with sign-out of this one and removal of others, and deletion of
// the account. Everything comes from the account controller; requests and dialogs are its own.
class AccountPage : public QWidget
{
  Q_OBJECT
public:
  explicit AccountPage(PageContext &app, QWidget *parent = nullptr);

  // This device first, then by device number upwards; sessions without a number last, in the
  // order they came.
  static QList<UserSessionData> sortedSessions(QList<UserSessionData> sessions, std::optional<qint64> thisDevice);
  // The kind of a device by its system name, in any case.
  static AccountStyle::DeviceKind deviceKind(const std::optional<QString> &osType);
  static QString deviceIcon(AccountStyle::DeviceKind kind);
  // Its rules in the application's sheet: the texts, the text actions and the pills.
  static QString sheetRules();

  bool passwordVisible() const { return _passwordVisible; }

protected:
  void showEvent(QShowEvent *event) override;

private:
  CardButton *_membershipCard();
  SectionCard *_infoCard();
  SectionCard *_devicesCard();
  QWidget *_deviceTile(const UserSessionData &session, bool self);
  void _rebuild();
  void _togglePassword();
  void _copyDeviceId();

  PageContext &_app;
  AccountStyle _style;
  bool _passwordVisible = false;
  bool _sessionsRequested = false;
  ElidedLabel *_name = nullptr;
  ElidedLabel *_membershipLine = nullptr;
  QLabel *_tierPill = nullptr;
  QLabel *_deviceId = nullptr;
  QPushButton *_copy = nullptr;
  QLabel *_username = nullptr;
  QLabel *_password = nullptr;
  QToolButton *_eye = nullptr;
  QLabel *_deviceCount = nullptr;
  QWidget *_deviceDivider = nullptr;
  QWidget *_deviceList = nullptr;
  QVBoxLayout *_deviceRows = nullptr;
};
