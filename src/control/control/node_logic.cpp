#include "control/node_logic.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QLoggingCategory>
#include <QPointer>
#include <QPromise>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include <nlohmann/json.hpp>
#include <qcoro/qcorofuture.h>

#include "common/detached_task.h"
#include "common/log_text.h"
#include "common/paths.h"
#include "common/precise_sleep.h"
#include "control/user_logic.h"
#include "core/core_config.h"
#include "core/core_start_error.h"
#include "core/native_util.h"
#include "data/http_api.h"
#include "data/network_watch.h"
#include "data/service_api.h"
#include "l10n/texts.h"
#include "model/group_resp.h"
#include "model/line_config_resp.h"
#include "platform/core_service.h"
#include "state/profile.h"

Q_LOGGING_CATEGORY(lcNode, "velka.node", QtInfoMsg)

NodeLogic::NodeLogic(HttpApi &api, ProfileSection<TunnelChoice> tunnel, NativeUtil &core, UserLogic &user, Reconnection reconnection,
                     QObject *parent)
    : QObject(parent), _api(api), _tunnel(tunnel), _core(core), _user(user), _reconnection(reconnection), _reconnectTimer(new QTimer(this)),
      _traffic(new CoreTraffic(this))
{
  connect(_traffic, &CoreTraffic::updated, this, &NodeLogic::trafficChanged);
  _reconnectTimer->setSingleShot(true);
  connect(_reconnectTimer, &QTimer::timeout, this, &NodeLogic::_reconnect);
}

bool NodeLogic::membershipAllowsConnecting() const
{
  return _user.userInfo().level > 0;
}

NodeLogic::NodeLogic(HttpApi &api, ProfileSection<TunnelChoice> tunnel, NativeUtil &core, UserLogic &user, QObject *parent)
    : NodeLogic(api, tunnel, core, user, Reconnection(), parent)
{}

CoreStatus NodeLogic::coreControlState() const
{
  return _core.currentState();
}

void NodeLogic::startLoading()
{
  runDetached(lcNode, "putting the rule sets in place", initSrs());
  initData();
  getGroupList();
  initVelkaListen();
  connect(&_core, &NativeUtil::tunnelLost, this, &NodeLogic::_onTunnelLost);
  // Another VPN in the way as the core starts: the attempt is over, and trying again by
  // ourselves would only fight it.
  connect(&_core, &NativeUtil::otherVpnInTheWay, this, [this] { _onTunnelLost(TunnelLoss::otherVpn); });
  if (NetworkWatch *network = _reconnection.network) {
    connect(network, &NetworkWatch::wentAway, this, &NodeLogic::_onNetworkAway);
    connect(network, &NetworkWatch::cameBack, this, &NodeLogic::_onNetworkBack);
  }
}

const QList<GroupData> &NodeLogic::groupList() const
{
  return _tunnel->groupList;
}

const std::optional<NodeData> &NodeLogic::selectNode() const
{
  return _tunnel->selectNode;
}

bool NodeLogic::isGlobal() const
{
  return _tunnel->isGlobal;
}

void NodeLogic::setGroupList(const QList<GroupData> &list)
{
  const bool news = list != _tunnel->groupList;
  _tunnel.edit().groupList = list;
  _tunnel.save();
  if (news) Q_EMIT locationsChanged();
}

void NodeLogic::setSelectNode(const std::optional<NodeData> &node)
{
  const bool news = node != _tunnel->selectNode;
  _tunnel.edit().selectNode = node;
  _tunnel.save();
  if (news) Q_EMIT locationsChanged();
  Q_EMIT changed();
}

void NodeLogic::setIsGlobal(bool value)
{
  const bool news = value != _tunnel->isGlobal;
  _tunnel.edit().isGlobal = value;
  _tunnel.save();
  if (news) Q_EMIT modeChanged();
  Q_EMIT changed();
}

void NodeLogic::setCoreStatus(CoreStatus status)
{
  if (status == CoreStatus::connected && !_connectedSince.isValid())
    _connectedSince.start();
  else if (status != CoreStatus::connected)
    _connectedSince.invalidate();
  _coreStatus = status;
  _syncTraffic();
  Q_EMIT changed();
}

std::optional<qint64> NodeLogic::connectedForMs() const
{
  if (!_connectedSince.isValid()) return std::nullopt;
  return _connectedSince.elapsed();
}

void NodeLogic::watchTraffic(const QObject *watcher)
{
  if (_trafficWatchers.contains(watcher)) return;
  _trafficWatchers.insert(watcher);
  connect(watcher, &QObject::destroyed, this, [this, watcher] { unwatchTraffic(watcher); });
  _syncTraffic();
}

void NodeLogic::unwatchTraffic(const QObject *watcher)
{
  if (!_trafficWatchers.remove(watcher)) return;
  disconnect(watcher, &QObject::destroyed, this, nullptr);
  _syncTraffic();
}

void NodeLogic::_syncTraffic()
{
  const std::optional<CoreConfig::Controller> controller = _core.controller();
  if (!_trafficWatchers.isEmpty() && _coreStatus == CoreStatus::connected && controller)
    _traffic->open(*controller);
  else
    _traffic->close();
}

void NodeLogic::setDesc(const std::optional<QString> &desc)
{
  _desc = desc;
  Q_EMIT changed();
}

void NodeLogic::setStartFailure(const std::optional<QString> &failure)
{
  _startFailure = failure;
  Q_EMIT changed();
}

void NodeLogic::setDelay(int delay)
{
  _delay = delay;
  Q_EMIT changed();
}

void NodeLogic::initData()
{
  setCoreStatus(_core.currentState());
}

void NodeLogic::initVelkaListen()
{
  // The state moves here alone, on what the core control answers and reports; its own state is
  // read once, at the start.
  setCoreStatus(_core.currentState());
}

bool NodeLogic::_attempting() const
{
  return _coreStatus == CoreStatus::connecting || _coreStatus == CoreStatus::switching;
}

NodeLogic::PressAction NodeLogic::pressAction(CoreStatus status, int delay)
{
  switch (status) {
  case CoreStatus::connected:
  case CoreStatus::disconnecting:
  case CoreStatus::reconnecting:
    return PressAction::stop;
  case CoreStatus::connecting:
  case CoreStatus::switching:
    // An attempt may be cancelled once it has run for 3 seconds.
    return delay < 1 ? PressAction::stop : PressAction::none;
  default:
    return PressAction::connect;
  }
}

void NodeLogic::press()
{
  switch (pressAction()) {
  case PressAction::connect:
    start();
    break;
  case PressAction::stop:
    stop();
    break;
  case PressAction::none:
    break;
  }
}

void NodeLogic::getGroupList()
{
  runDetached(lcNode, "loading the groups", _getGroupList());
}

QCoro::Task<> NodeLogic::_getGroupList()
{
  QPointer<NodeLogic> self(this);
  try {
    const GroupResp resp = co_await ServiceApi::groups(_api);
    if (!self || !resp.list) co_return;
    QList<GroupData> groups = *resp.list;
    bool matched = false;
    const std::optional<qint64> selectedId = selectNode() ? selectNode()->id : std::nullopt;
    for (GroupData &group : groups) {
      if (!group.nodeList) continue;
      for (NodeData &node : *group.nodeList) {
        node.groupName = group.name;
        if (selectNode() && node.id == selectedId) {
          matched = true;
          setSelectNode(node); // the fresh record replaces the stored one; the last match wins
        }
      }
    }
    setGroupList(groups);
    if (!matched) {
      if (groups.isEmpty()) co_return;
      const GroupData &first = groups.first();
      if (first.nodeList && !first.nodeList->isEmpty())
        setSelectNode(first.nodeList->first());
      else if (!first.nodeList)
        setSelectNode(std::nullopt);
      else
        co_return;
    }
    Q_EMIT changed();
    _tunnel.save();
    _tryConnectAtStart();
  } catch (const std::exception &e) {
    qCInfo(lcNode) << "group list not loaded:" << e.what();
  }
}

void NodeLogic::start()
{
  _dropsInARow = 0; // the user's own connect
  runDetached(lcNode, "connecting", _start());
}

QCoro::Task<> NodeLogic::_start()
{
  QPointer<NodeLogic> self(this);
  const bool allowed = _user.userInfo().level > 0;
  const bool wasConnected = _coreStatus == CoreStatus::connected || _coreStatus == CoreStatus::switching;
  // The core we run ourselves is about to be replaced: its end is wanted, so its exit must not
  // read as a crash (a switch of location while connected shows no disconnected between). The
  // core control puts the user's proxy back with it, so that a switch that fails leaves the user
  // their own; it ends stray cores as it starts the next.
  if (allowed) _core.releaseCurrentCore();
  if (!allowed) {
    Q_EMIT membershipNeeded();
    co_return;
  }
  const quint64 attempt = ++_attempts;
  _wanted = true;
  if (_reconnection.network) _reconnection.network->follow();
  _startFailure.reset();
  setDesc(QString());
  setDelay(3);
  setCoreStatus(wasConnected ? CoreStatus::switching : CoreStatus::connecting);
  runDetached(lcNode, "the connect countdown", whileDelay());
  if (!co_await NativeUtil::checkVPNAuth()) {
    if (!self) co_return;
    if (NativeUtil::tunnelServiceDown()) {
      // An installed client whose service is stopped: the user is told what to do.
      qCWarning(lcNode) << "the tunnel service is installed but not running";
      _startFailure = Texts::current().tunnelServiceDown(CoreService::startHint());
      setCoreStatus(CoreStatus::connectError);
      setDesc(QStringLiteral("（") + Texts::current().connectFailed() + QStringLiteral("）"));
      co_return;
    }
    setCoreStatus(CoreStatus::disconnected);
    // Shown right after the location's name, set apart as the line's name and a failure are.
    setDesc(QStringLiteral("（") + Texts::current().vpnAuthFailed() + QStringLiteral("）"));
    co_return;
  }
  co_await preciseSleep(std::chrono::milliseconds(_secondMs));
  if (!self) co_return;
  QByteArray prepared;
  try {
    ServiceApi::Line line = co_await ServiceApi::line(_api, selectNode(), !isGlobal());
    if (!self) co_return;
    _lineName = line.name;
    prepared = handleConfig(line.config);
  } catch (const std::exception &e) {
    qCWarning(lcNode) << "the line configuration could not be used:" << e.what();
    // The attempt is over: the screen says so and offers to connect again, unless the user
    // has stopped it or started another meanwhile.
    if (self && attempt == _attempts && _attempting()) {
      setCoreStatus(CoreStatus::connectError);
      setDesc(QStringLiteral("（") + Texts::current().connectFailed() + QStringLiteral("）"));
    }
    co_return;
  }
  // Stopped, or overtaken by a newer attempt, while the line was on its way: no core for it.
  // (The attempt's number says so, not the state: a broadcast of an earlier stop may still
  // arrive during an attempt.)
  if (!self || attempt != _attempts) {
    qCInfo(lcNode) << "a connect attempt that was stopped or overtaken ends before it starts a core";
    co_return;
  }
  QString failure;
  try {
    co_await _core.startVPN(std::move(prepared));
  } catch (const CoreStartError &e) {
    qCWarning(lcNode).noquote() << "the core did not start:" << LogText::bounded(QString::fromUtf8(e.what()));
    failure = e.kind() == CoreStartError::Kind::timedOut ? Texts::current().coreStartTimedOut(int(_core.startLimit().count() / 1000))
                                                         : Texts::current().coreStartFailed(shortReason(e.reason()));
  } catch (const std::exception &e) {
    qCWarning(lcNode) << "the core could not be started:" << e.what();
    failure = Texts::current().coreStartFailed(QString::fromUtf8(e.what()));
  }
  // Stopped, or overtaken by a newer attempt, while the core started: that one sets the state.
  if (!self || attempt != _attempts) co_return;
  if (failure.isEmpty()) {
    if (_core.currentState() == CoreStatus::connected) {
      // An automatic choice names the line it made.
      setDesc(selectNode() && selectNode()->id == -1 ? QStringLiteral("（") + _lineName + QStringLiteral("）") : QString());
      setCoreStatus(CoreStatus::connected);
    } else {
      // The core control gave the start up without a failure of its own: another VPN took the
      // tunnel device as the core started (the root tells the user).
      setDesc(QString());
      setCoreStatus(CoreStatus::disconnected);
    }
    co_return;
  }
  // The screen says why.
  if (!_attempting()) co_return;
  _startFailure = failure;
  setCoreStatus(CoreStatus::connectError);
  setDesc(QStringLiteral("（") + Texts::current().connectFailed() + QStringLiteral("）"));
}

QString NodeLogic::shortReason(const QString &reason)
{
  static const QRegularExpression stage(QStringLiteral("^(?:(?:create|start) service: |(?:decode|read) config at .*?\\.json: )"));
  QString text = reason.trimmed();
  text.remove(stage);
  constexpr qsizetype kMost = 120;
  if (text.size() <= kMost) return text;
  // The cause comes last: keep the end, from the start of a part where one begins in reach.
  QString tail = text.right(kMost);
  if (const qsizetype part = tail.indexOf(QLatin1String(": ")); part >= 0 && part < kMost / 2) tail = tail.mid(part + 2);
  return QStringLiteral("…") + tail;
}

QCoro::Task<> NodeLogic::whileDelay()
{
  QPointer<NodeLogic> self(this);
  while (self && _attempting()) {
    co_await preciseSleep(std::chrono::milliseconds(_secondMs));
    if (!self || !_attempting() || _delay <= 0) co_return;
    setDelay(_delay - 1);
  }
}

void NodeLogic::startNode(const NodeData &node)
{
  setSelectNode(node);
  start();
}

void NodeLogic::connectWhenUserLoads()
{
  _connectAtStart = true;
  _attemptsAtStart = _attempts;
  connect(
      &_user, &UserLogic::userLoaded, this,
      [this] {
        _userAnsweredAtStart = true;
        _tryConnectAtStart();
      },
      Qt::SingleShotConnection);
}

void NodeLogic::_tryConnectAtStart()
{
  if (!_connectAtStart || !_userAnsweredAtStart) return;
  if (_attempts != _attemptsAtStart) {
    qCInfo(lcNode) << "connect at start: the user connected or disconnected meanwhile, which stands";
  } else if (_user.userInfo().level <= 0) {
    qCInfo(lcNode) << "connect at start: the membership has ended, so the client stays disconnected";
  } else if (!selectNode()) {
    // A first start: the locations are on their way, and their first one becomes the choice.
    qCInfo(lcNode) << "connect at start: waiting for the locations";
    return;
  } else {
    qCInfo(lcNode) << "connect at start: connecting to the last location";
    _connectAtStart = false;
    start();
    return;
  }
  _connectAtStart = false;
}

void NodeLogic::stop()
{
  runDetached(lcNode, "disconnecting", _stop());
}

QCoro::Task<> NodeLogic::_stop()
{
  const quint64 mine = ++_attempts; // an attempt under way is over
  _dropsInARow = 0;
  _startFailure.reset();
  // The user's stop stands: a tunnel the client was going to bring back stays down.
  _wanted = false;
  _cancelReconnect();
  setDesc(QString());
  // Disconnecting while a core ends (it takes its routes and proxy down); at once without one.
  setCoreStatus(_core.hasCurrentCore() ? CoreStatus::disconnecting : CoreStatus::disconnected);
  QPointer<NodeLogic> self(this);
  co_await _core.stopVPN();
  // A connect since: that one sets the state.
  if (self && mine == _attempts) setCoreStatus(CoreStatus::disconnected);
}

QCoro::Task<> NodeLogic::stopForQuit()
{
  // Connected or still starting: whatever core the core control holds must not outlive the
  // client, and an attempt under way must not start one.
  ++_attempts;
  _wanted = false;
  _cancelReconnect();
  if (_core.hasCurrentCore()) setCoreStatus(CoreStatus::disconnecting);
  QPointer<NodeLogic> self(this);
  NativeUtil &core = _core; // lives until the process ends
  co_await core.stopForExit();
  if (self) setCoreStatus(CoreStatus::disconnected);
}

void NodeLogic::_onTunnelLost(TunnelLoss why)
{
  // An attempt under way goes on; it sets the state when it ends.
  if (_attempting()) {
    if (why == TunnelLoss::otherVpn && _wanted) {
      _wanted = false;
      qCInfo(lcNode) << "another VPN took the tunnel: the client does not connect again by itself";
    }
    return;
  }
  const qint64 upForMs = connectedForMs().value_or(0);
  setDesc(QString());
  // A tunnel that stayed up at least as long as the wait before it came back ends a row of drops.
  if (upForMs >= _reconnectGap().count()) _dropsInARow = 0;
  ++_dropsInARow;
  Q_EMIT tunnelDropped(why, _dropsInARow);
  if (why == TunnelLoss::otherVpn) {
    // Another VPN holds the tunnel device: connecting again would only fight it.
    if (_wanted) qCInfo(lcNode) << "another VPN took the tunnel: the client does not connect again by itself";
    _wanted = false;
    _cancelReconnect();
    setCoreStatus(CoreStatus::disconnected);
    return;
  }
  if (!_wanted || !_reconnection.network) {
    setCoreStatus(CoreStatus::disconnected);
    return;
  }
  qCInfo(lcNode) << "the tunnel ended while the user wanted to be connected: reconnecting once the network is there";
  _awaitingNetwork = true;
  setCoreStatus(CoreStatus::reconnecting);
  _reconnection.network->waitForNetwork();
}

void NodeLogic::_onNetworkAway()
{
  if (!_wanted || _networkWasAway) return;
  qCInfo(lcNode) << "the network went away while the user wanted to be connected: the tunnel is made anew once it is back";
  _networkWasAway = true;
}

void NodeLogic::_onNetworkBack()
{
  if (!_wanted || (!_awaitingNetwork && !_networkWasAway)) return;
  _scheduleReconnect();
}

std::chrono::milliseconds NodeLogic::_reconnectGap() const
{
  // The least gap, doubled for each drop in a row after the second (1, 2, 4 … 32 minutes).
  const int doublings = std::clamp(_dropsInARow - 2, 0, 5);
  return _reconnection.minimumGap * (1 << doublings);
}

void NodeLogic::_scheduleReconnect()
{
  if (_reconnectTimer->isActive()) return;
  qint64 waitMs = 0;
  if (_sinceReconnect.isValid()) waitMs = std::max<qint64>(0, _reconnectGap().count() - _sinceReconnect.elapsed());
  if (waitMs > 0)
    qCInfo(lcNode).nospace() << "the network is there: reconnecting in " << (waitMs + 999) / 1000 << " s (drop " << _dropsInARow
                             << " in a row: at least " << _reconnectGap().count() << " ms after the last reconnect)";
  _reconnectTimer->start(int(waitMs));
}

void NodeLogic::_reconnect()
{
  if (!_wanted) return;
  if (!membershipAllowsConnecting()) {
    // No expiry dialog out of the blue: the user meets it at the next connect of their own.
    qCInfo(lcNode) << "the membership has ended: the client does not reconnect";
    _wanted = false;
    _cancelReconnect();
    setCoreStatus(CoreStatus::disconnected);
    return;
  }
  _awaitingNetwork = false;
  _networkWasAway = false;
  _sinceReconnect.start();
  qCInfo(lcNode) << "reconnecting to the last location now that the network is there";
  runDetached(lcNode, "reconnecting", _reconnectAttempt());
}

QCoro::Task<> NodeLogic::_reconnectAttempt()
{
  QPointer<NodeLogic> self(this);
  QCoro::Task<> attempt = _start(); // runs until its first wait, which counts the attempt
  const quint64 mine = _attempts;
  co_await std::move(attempt);
  if (!self || !_wanted || mine != _attempts) co_return;
  if (_core.currentState() != CoreStatus::connected && _reconnection.network) {
    qCInfo(lcNode) << "the reconnect did not connect: trying again once the network is there";
    _awaitingNetwork = true;
    setCoreStatus(CoreStatus::reconnecting);
    _reconnection.network->waitForNetwork();
  }
}

void NodeLogic::_cancelReconnect()
{
  if (_awaitingNetwork || _reconnectTimer->isActive()) qCInfo(lcNode) << "the user's stop: no reconnect";
  _awaitingNetwork = false;
  _networkWasAway = false;
  _reconnectTimer->stop();
  if (_reconnection.network) _reconnection.network->stopWaiting();
}

NodeLogic::~NodeLogic() = default;

QCoro::Task<> NodeLogic::initSrs()
{
  try {
    _srsDirectory = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    co_await CoreConfig::copyRuleSets(Paths::assets() + QStringLiteral("/core/srs"), _srsDirectory);
  } catch (const std::exception &e) {
    qCWarning(lcNode) << "the rule sets were not put in place:" << e.what();
  }
}

QByteArray NodeLogic::handleConfig(const QByteArray &text) const
{
  return CoreConfig::handleConfig(text, {.isGlobal = isGlobal(), .ruleSetFolder = _srsDirectory});
}
