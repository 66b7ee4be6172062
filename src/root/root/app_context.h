#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

#include "control/base_url_check.h"
#include "control/message_center.h"
#include "control/user_logic.h"
#include "core/core_status.h"
#include "data/http_api.h"
#include "root/tray.h"
#include "ui/kit/page_context.h"

class CoreLogBuffer;
class LaunchLogic;
class LocaleLogic;
class NativeUtil;
class NetworkWatch;
class OverlayHost;
class QTimer;
class QWidget;

// The root's state for the whole life of the process: the five controllers, created in their
// order, the start-up choices (LaunchLogic) and the tray icon. Pages reach it as their PageContext.
class AppContext : public QObject, public PageContext
{
  Q_OBJECT
public:
  struct Options
  {
    HttpApi::Timing http;
    UserLogic::Environment user;
    BaseUrlCheck::Timing service;
    double uiTimeScale = 1.0; // tests run the interface's timers on a faster clock
    Tray::Mode tray = Tray::Mode::automatic;
    // The core's log the core control writes to; a fresh one when empty (tests and the
    // screenshots hand in one they have filled).
    std::shared_ptr<CoreLogBuffer> coreLog;
  };

  // Makes the one service client and the one core control, then creates the controllers (handed
  // the service client, the screen, the state holder and the core control) and wires what they
  // report. Nothing loads before start().
  AppContext(UiHost &ui, OverlayHost &overlay, QWidget *window, Options options, QObject *parent = nullptr);
  ~AppContext() override;

  // Subscribes to language changes.
  void initState();
  // Starts the controllers' loading, in order, then sets the tray up. The window calls it once
  // its first frame is on the screen: neither is needed for that frame. Later calls do nothing.
  void start();
  // The quit sequence, stopping a connected core first.
  void quit();
  // The window became the active one again: after a payment page went to the browser, the
  // user is loaded again, so a paid plan shows when the user comes back.
  void windowActivated();

  UiHost &ui() override { return _ui; }
  UserLogic *userLogic() override { return _user.get(); }
  NodeLogic *nodeLogic() override { return _node.get(); }
  VipLogic *vipLogic() override { return _vip.get(); }
  BaseUrlCheck *baseUrlCheck() override { return _baseUrl.get(); }
  MessageCenter *messageCenter() override { return _messages.get(); }
  LocaleLogic *localeLogic() override { return _locale.get(); }
  LaunchLogic *launchLogic() override { return _launch.get(); }
  HttpApi &api() override { return *_api; }
  CoreLogBuffer *coreLog() override;
  OverlayHost &overlay() override { return _overlay; }
  Tray *tray() const { return _tray.get(); }
  // The one core control of the process.
  NativeUtil &core() { return *_core; }
  const Options &options() const { return _options; }

private:
  void _onLocaleChanged();
  QCoro::Task<> _loadWithService();

  bool _started = false;
  UiHost &_ui;
  OverlayHost &_overlay;
  QPointer<QWidget> _window;
  Options _options;
  std::unique_ptr<HttpApi> _api;
  std::unique_ptr<NativeUtil> _core;
  std::unique_ptr<NetworkWatch> _network;
  std::unique_ptr<UserLogic> _user;
  std::unique_ptr<NodeLogic> _node;
  std::unique_ptr<VipLogic> _vip;
  std::unique_ptr<BaseUrlCheck> _baseUrl;
  std::unique_ptr<MessageCenter> _messages;
  std::unique_ptr<LocaleLogic> _locale;
  std::unique_ptr<LaunchLogic> _launch;
  std::unique_ptr<Tray> _tray;
  bool _paymentOpened = false;
  // Once a burst of work is over (the start's loading, a connect or a stop), the heap's unused
  // memory goes back to the system.
  static constexpr int kSettleMs = 1000;
  static constexpr int kStartSettleMs = 3000;
  QTimer *_settled = nullptr;
  CoreStatus _settledStatus = CoreStatus::disconnected;
};
