#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <optional>

#include <qcoro/qcorotask.h>

#include "core/core_status.h"
#include "core/core_traffic.h"
#include "model/group_data.h"
#include "model/node_data.h"
#include "state/profile.h"

class NativeUtil;
class NetworkWatch;
class HttpApi;
class QTimer;
enum class TunnelLoss;
class UserLogic;

// The connection: the location groups and the selected node, the routing mode, the connect
// road from the press to the running core, and the state the screens show.
//
// The connection's state is held here alone (coreStatus), and the home page and the tray show
// it and press through pressAction()/press(). It moves so:
//   disconnected, connectError --connect--> connecting
//   connected --connect (another location)--> switching (the old core ends unreported)
//   connecting, switching --the core says it started--> connected
//   connecting, switching --the attempt fails--> connectError (with its reason); a reconnect's
//     attempt that fails --> reconnecting
//   connecting, switching --another VPN takes the device as the core starts--> disconnected
//   connected --the core ends by itself, the user wanting the tunnel and a network watch there-->
//     reconnecting (--the network is there, after the gap for the drops in a row--> connecting)
//   connected --the core ends by itself, nothing to bring it back / another VPN--> disconnected
//   any --stop--> disconnecting while a core ends, then disconnected (at once without a core)
//   reconnecting --the membership has ended--> disconnected
// Every connect and stop counts one attempt (_attempts): only the latest attempt may set the
// state, fail aloud or start a core. The core control (NativeUtil) answers and reports; it does
// not set this state.
class NodeLogic : public QObject
{
  Q_OBJECT

public:
  // Bringing back a tunnel that dropped while the user wanted it: the watch of the network (none:
  // a dropped tunnel stays down) and the least time between two reconnects the client makes on
  // its own, doubled for each further drop in a row (1, 2, 4 … 32 times it).
  struct Reconnection
  {
    NetworkWatch *network = nullptr;
    std::chrono::milliseconds minimumGap{60000};
  };

  // The selection, the routing mode and the groups are kept in global's record. Nothing is
  // asked of the service until startLoading().
  // core runs the core; the account controller answers whether the membership allows connecting.
  NodeLogic(HttpApi &api, ProfileSection<TunnelChoice> tunnel, NativeUtil &core, UserLogic &user, Reconnection reconnection,
            QObject *parent = nullptr);
  NodeLogic(HttpApi &api, ProfileSection<TunnelChoice> tunnel, NativeUtil &core, UserLogic &user, QObject *parent = nullptr);
  ~NodeLogic() override;

  // Puts the rule sets in place, loads the groups and follows the core's state.
  void startLoading();

  // The location groups, the selected node, the routing mode and the connection state the
  // screens show; every setter notifies (the group list setter only stores and saves).
  const QList<GroupData> &groupList() const;
  void setGroupList(const QList<GroupData> &list);
  const std::optional<NodeData> &selectNode() const;
  void setSelectNode(const std::optional<NodeData> &node);
  bool isGlobal() const;
  void setIsGlobal(bool value);
  CoreStatus coreStatus() const { return _coreStatus; }
  void setCoreStatus(CoreStatus status);
  const std::optional<QString> &desc() const { return _desc; }
  void setDesc(const std::optional<QString> &desc);
  int delay() const { return _delay; }
  void setDelay(int delay);
  QString lineName() const { return _lineName; }
  // Why the last connect attempt failed when its core did not start, in one line for the home
  // page: a sentence of the client's with the core's own reason, shortened; none otherwise.
  const std::optional<QString> &startFailure() const { return _startFailure; }
  void setStartFailure(const std::optional<QString> &failure);
  // The core's fatal message made short enough for one line: without the stage it names first
  // ("start service: ", "decode config at <path>: "), and from its last part backwards.
  static QString shortReason(const QString &reason);
  // Whether the membership lets the user connect (else a connect shows the expiry dialog).
  bool membershipAllowsConnecting() const;
  // How long the tunnel has been up, in ms; none while it is not.
  std::optional<qint64> connectedForMs() const;
  // The tunnel's figures: the speed each way and the session's totals, read from the core only
  // while someone watches them and the tunnel is up (trafficChanged).
  const CoreTraffic::Figures &traffic() const { return _traffic->figures(); }
  // watcher wants the figures until it unwatches or is destroyed.
  void watchTraffic(const QObject *watcher);
  void unwatchTraffic(const QObject *watcher);
  // Whether the figures are being read from the core now.
  bool isReadingTraffic() const { return _traffic->isOpen(); }
  // Whether the user wants to be connected: from a connect until the user's stop (or another VPN
  // taking the tunnel). A tunnel that drops meanwhile is brought back once the network is there.
  bool wantsConnection() const { return _wanted; }
  // The state the core control holds of its own core (the report sends it).
  CoreStatus coreControlState() const;
  // What a press on the connect area (or the tray's connect item) does now.
  enum class PressAction { none, connect, stop };
  static PressAction pressAction(CoreStatus status, int delay);
  PressAction pressAction() const { return pressAction(_coreStatus, _delay); }
  void press();

  void initData();
  void initVelkaListen();
  // Loads the groups and follows the selection into them; returns at once.
  void getGroupList();
  // The connect road; returns at once.
  void start();
  // Selects node and connects to it (the locations page then goes back itself).
  void startNode(const NodeData &node);
  void stop();
  // Connect at start: once the service's answer about the user arrives, connects to the selected
  // location if the membership runs (on a first start, to the first location once the list has
  // come). A membership that has ended only says so in the log (no expiry dialog meets the user
  // at start), and a connect or stop the user made meanwhile stands.
  void connectWhenUserLoads();
  // For the ways out: an attempt under way starts no core, and any core held is stopped.
  QCoro::Task<> stopForQuit();
  // Tests run the road's one-second pauses on a shorter clock.
  void setSecondMs(int ms) { _secondMs = ms; }

Q_SIGNALS:
  // Anything a screen shows changed (the state, the location, the mode, the countdown).
  void changed();
  // The locations or the selected one changed (and only then): the locations page rebuilds its
  // tiles on this alone.
  void locationsChanged();
  // The routing mode changed.
  void modeChanged();
  // New figures of the tunnel (while watched).
  void trafficChanged();
  // A tunnel that was up ended without the user asking; inARow counts the drops since the user's
  // last connect or stop, or since a tunnel that stayed up (the root tells the user of the first).
  void tunnelDropped(TunnelLoss why, int inARow);
  // A connect was asked for without a membership that allows it: the owner offers renewal.
  void membershipNeeded();

public:
  // Copies the local rule sets from the assets into the data folder.
  QCoro::Task<> initSrs();
  // The line's configuration prepared for the core in the current routing mode.
  QByteArray handleConfig(const QByteArray &text) const;

private:
  QCoro::Task<> _getGroupList();
  QCoro::Task<> _start();
  QCoro::Task<> _stop();
  // An attempt is under way (connecting or switching).
  bool _attempting() const;
  QCoro::Task<> whileDelay();
  void _onTunnelLost(TunnelLoss why);
  void _onNetworkAway();
  void _onNetworkBack();
  void _scheduleReconnect();
  // The least time between the last reconnect and the next, after the drops in a row so far.
  std::chrono::milliseconds _reconnectGap() const;
  void _reconnect();
  QCoro::Task<> _reconnectAttempt();
  void _cancelReconnect();
  void _tryConnectAtStart();
  // Reads the core's figures while watched and connected, and not otherwise.
  void _syncTraffic();

  QString _lineName;
  std::optional<QString> _desc;
  std::optional<QString> _startFailure;
  int _delay = 3;
  CoreStatus _coreStatus = CoreStatus::none;
  int _secondMs = 1000;
  quint64 _attempts = 0; // connect attempts begun and stops; only the latest attempt may fail aloud or start a core
  HttpApi &_api;
  ProfileSection<TunnelChoice> _tunnel;
  NativeUtil &_core;
  UserLogic &_user;
  QString _srsDirectory;
  Reconnection _reconnection;
  bool _connectAtStart = false;      // asked to connect at start, not done or given up yet
  bool _userAnsweredAtStart = false; // the service has answered about the user since
  quint64 _attemptsAtStart = 0;
  bool _wanted = false;          // the user wants to be connected
  bool _awaitingNetwork = false; // the tunnel dropped: back once the network is there
  bool _networkWasAway = false;  // the network went away while wanted: the tunnel is made anew
  QElapsedTimer _sinceReconnect; // since the last reconnect of the client's own
  int _dropsInARow = 0;          // drops since the user's last connect or stop, or a tunnel that stayed up
  QTimer *_reconnectTimer;
  QElapsedTimer _connectedSince; // valid while connected
  QSet<const QObject *> _trafficWatchers;
  CoreTraffic *_traffic;
};
