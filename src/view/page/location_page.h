#pragma once

#include <QList>
#include <QWidget>

#include "model/group_data.h"
#include "model/node_data.h"

class ModeSwitch;
class NodeTile;
class PageContext;
class QLabel;
class QToolButton;
class QVBoxLayout;

// "/location": the mode bar (global / smart, with the membership rule) with its help button,
// and every node of every group in one list; a tap on a node selects it, closes the page and
// connects, within the membership rule. Redrawn from NodeLogic whenever it notifies.
class LocationPage : public QWidget
{
  Q_OBJECT
public:
  explicit LocationPage(PageContext &app, QWidget *parent = nullptr);

  // Every node of every group, by the group's sort, then the node's sort (absent: 0), ascending;
  // equal sorts keep the list's order. A node's group is the one whose name (absent: "") is the
  // node's groupName.
  static QList<NodeData> orderedNodes(const QList<GroupData> &groups);
  // Its rules in the application's sheet: the modes' names.
  static QString sheetRules();

  ModeSwitch *modeSwitch() const { return _switch; }
  QList<NodeTile *> tiles() const { return _tiles; }

private:
  void _showMode();
  void _showLocations();
  void _onModeToggle();
  void _onNodeTapped(const NodeData &node);
  void _showHelp();
  qint64 _level() const;

  PageContext &_app;
  ModeSwitch *_switch = nullptr;
  QLabel *_global = nullptr;
  QLabel *_smart = nullptr;
  QToolButton *_help = nullptr;
  QWidget *_list = nullptr;
  QVBoxLayout *_listLayout = nullptr;
  QList<NodeTile *> _tiles;
};
