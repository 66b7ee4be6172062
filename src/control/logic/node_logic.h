#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

#include "model/group_data.h"
#include "model/node_data.h"
#include "util/core_status.h"

class HttpApi;
class UserLogic;

// The connection: the location groups and the selected node, the routing mode, the connect
// road from the press to the running core, and the state the screens show.
class NodeLogic : public QObject
{
  Q_OBJECT

public:
  // The account controller answers whether the membership allows connecting.
  NodeLogic(HttpApi &api, UserLogic &user, QObject *parent = nullptr);
  ~NodeLogic() override;

  // The location groups, the selected node, the routing mode and the connection state the
  // screens show; every setter notifies (the group list setter only stores and saves).
  const QList<GroupData> &groupList() const { return _groupList; }
  void setGroupList(const QList<GroupData> &list);
  const std::optional<NodeData> &selectNode() const { return _selectNode; }
  void setSelectNode(const std::optional<NodeData> &node);
  bool isGlobal() const { return _isGlobal; }
  void setIsGlobal(bool value);
  CoreStatus coreStatus() const { return _coreStatus; }
  void setCoreStatus(CoreStatus status);
  const std::optional<QString> &desc() const { return _desc; }
  void setDesc(const std::optional<QString> &desc);
  int delay() const { return _delay; }
  void setDelay(int delay);
  QString lineName() const { return _lineName; }

  void initData();
  void initVelkaListen();
  // Loads the groups and follows the selection into them; returns at once.
  void getGroupList();
  // The connect road; returns at once.
  void start();
  void startNode(const NodeData &node);
  void stop();
  // For the ways out: an attempt under way starts no core, and any core held is stopped.
  QCoro::Task<> stopForQuit();
  // Tests run the road's one-second pauses on a shorter clock.
  void setSecondMs(int ms) { _secondMs = ms; }

Q_SIGNALS:
  void changed();

public:
  // Copies the local rule sets from the assets into the data folder.
  QCoro::Task<> initSrs();
  // The line's configuration prepared for the core in the current routing mode.
  QByteArray handleConfig(const QByteArray &text) const;

private:
  QCoro::Task<> _getGroupList();
  QCoro::Task<> _start();
  QCoro::Task<> whileDelay();

  QString _lineName;
  std::optional<QString> _desc;
  bool _isGlobal = false;
  QList<GroupData> _groupList;
  std::optional<NodeData> _selectNode;
  int _delay = 3;
  CoreStatus _coreStatus = CoreStatus::none;
  int _secondMs = 1000;
  quint64 _attempts = 0; // connect attempts begun and stops; only the latest attempt may fail aloud or start a core
  HttpApi &_api;
  UserLogic &_user;
  QString _srsDirectory;
};
