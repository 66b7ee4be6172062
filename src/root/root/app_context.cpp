#include "root/app_context.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "common/detached_task.h"
#include "control/launch_logic.h"
#include "control/locale_logic.h"
#include "control/node_logic.h"
#include "control/service_hooks.h"
#include "control/vip_logic.h"
#include "core/native_util.h"
#include "data/network_watch.h"
#include "data/service_api.h"
#include "l10n/texts.h"
#include "page/account_flows.h"
#include "platform/memory_trim.h"
#include "state/exit_app.h"
#include "state/profile.h"
#include "ui/kit/ui_host.h"

Q_LOGGING_CATEGORY(lcApp, "velka.app", QtInfoMsg)

AppContext::AppContext(UiHost &ui, OverlayHost &overlay, QWidget *window, Options options, QObject *parent)
    : QObject(parent), _ui(ui), _overlay(overlay), _window(window), _options(std::move(options)),
      _api(std::make_unique<HttpApi>(Profile::holder(), _options.http))
{
  Profile &profile = Profile::holder();
  _core = std::make_unique<NativeUtil>(_options.coreLog);
  _user = std::make_unique<UserLogic>(*_api, profile.account(), _options.user);
  // Where the system gives no report of the network, the service's own address says it is back.
  _network = std::make_unique<NetworkWatch>([&profile] { return ServiceApi::configProbe(profile.record().service.baseApiUrl); });
  _node = std::make_unique<NodeLogic>(*_api, profile.tunnel(), *_core, *_user, NodeLogic::Reconnection{_network.get()});
  _vip = std::make_unique<VipLogic>(*_api, profile.plans());
  _baseUrl = std::make_unique<BaseUrlCheck>(
      profile.service(), [this] { return _loadWithService(); }, _options.service);
  _messages = std::make_unique<MessageCenter>(*_api, profile.messages(), _options.service.nowMs);
  _locale = std::make_unique<LocaleLogic>();
  // The login entry starts this very program, with its window in the tray.
  _launch =
      std::make_unique<LaunchLogic>(profile.launch(), QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--hidden")});

  _api->setHooks(serviceHooks(_user.get(), _baseUrl.get()));
  connect(_user.get(), &UserLogic::userReloading, _messages.get(), &MessageCenter::getMessageList);
  connect(_vip.get(), &VipLogic::paymentPageOpened, this, [this] { _paymentOpened = true; });
  connect(_core.get(), &NativeUtil::otherVpnInTheWay, this, [this] { _ui.toast(Texts::current().startFailedOtherVpn()); });
  connect(_messages.get(), &MessageCenter::newMessage, this,
          [this](const MsgData &message) { _ui.notice(message.title.value_or(QString()), message.content.value_or(QString())); });
  connect(_node.get(), &NodeLogic::membershipNeeded, this,
          [this] { runDetached(lcApp, "the expiry dialog", AccountFlows::offerRenewal(_ui)); });

  _tray = std::make_unique<Tray>(_options.tray, *_node);
  connect(_tray.get(), &Tray::quitRequested, this, &AppContext::quit);
  connect(_node.get(), &NodeLogic::changed, _tray.get(), &Tray::refreshState);
  connect(_node.get(), &NodeLogic::tunnelDropped, this, [this](TunnelLoss why, int inARow) {
    // Once for a row of drops: a core that dies right after each start is not a notification a
    // minute; the log has each one.
    if (inARow > 1) {
      qCInfo(lcApp) << "the tunnel dropped again (" << inARow << "in a row): the user was told of the first";
      return;
    }
    const Texts &s = Texts::current();
    _tray->notifyTunnelLost(why == TunnelLoss::otherVpn ? s.tunnelLostOtherVpn() : s.tunnelLostCoreEnded());
  });

  // The start's replies and pages, and each connect's configuration, leave the heap holding
  // memory it no longer uses: it goes back to the system once the burst is over.
  _settled = new QTimer(this);
  _settled->setSingleShot(true);
  connect(_settled, &QTimer::timeout, this, [] { MemoryTrim::releaseFreeMemory(); });
  connect(_node.get(), &NodeLogic::changed, this, [this] {
    if (_node->coreStatus() == _settledStatus) return;
    _settledStatus = _node->coreStatus();
    if (_settledStatus == CoreStatus::connected || _settledStatus == CoreStatus::disconnected) _settled->start(kSettleMs);
  });
}

AppContext::~AppContext()
{
  _api->setHooks({});
  _tray.reset();
  _launch.reset();
  _locale.reset();
  _messages.reset();
  _baseUrl.reset();
  _vip.reset();
  _node.reset();
  _user.reset();
  _network.reset();
  _core.reset();
}

CoreLogBuffer *AppContext::coreLog()
{
  return &_core->log();
}

void AppContext::initState()
{
  connect(_locale.get(), &LocaleLogic::changed, this, &AppContext::_onLocaleChanged);
}

void AppContext::start()
{
  if (_started) return;
  _started = true;
  _launch->startLoading();
  if (_launch->connectAtStart()) _node->connectWhenUserLoads();
  // Everything is wired: the loading starts, in this order (the device session first, so that
  // the other requests go with it).
  _user->startLoading();
  _node->startLoading();
  _vip->startLoading();
  _baseUrl->startLoading();
  _tray->initTray();
  _settled->start(kStartSettleMs);
}

void AppContext::windowActivated()
{
  // The order is not followed: every return after a payment page was opened reloads the user
  // (one request), whether it was paid or not.
  if (_paymentOpened) _user->getUserInfo();
}

void AppContext::quit()
{
  NodeLogic *node = _node.get(); // lives until the process ends
  runDetached(lcApp, "quitting", exitApp([node] { return node->stopForQuit(); }));
}

QCoro::Task<> AppContext::_loadWithService()
{
  QPointer<AppContext> self(this);
  co_await _user->initData();
  if (!self) co_return;
  // Then, without waiting: the group list, the price list and the message list.
  _node->getGroupList();
  _vip->getPriceList();
  _messages->getMessageList();
}

void AppContext::_onLocaleChanged()
{
  _tray->_refreshTrayMenu();
  if (_window) _window->setWindowTitle(Texts::current().appName());
}
