/*
 * Lists the nodes to pick from and switches between global and smart mode. NodeLogic holds the
 * truth: taps call it, and its modeChanged and locationsChanged signals bring the page up to date
 * through _showMode and _showLocations. Both actions first look at the user's level, and a level
 * too low leads to an alert that can open the plans. Alerts run as detached coroutines, so the
 * handlers return at once.
 */
#include "page/location_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "common/detached_task.h"
#include "control/node_logic.h"
#include "control/user_logic.h"
#include "l10n/texts.h"
#include "page/location_style.h"
#include "page/mode_switch.h"
#include "page/node_tile.h"
#include "text/backend_i18n.h"
#include "ui/kit/app_sheet.h"
#include "ui/kit/app_style.h"
#include "ui/kit/display_text.h"
#include "ui/kit/page_context.h"
#include "ui/kit/route_names.h"
#include "ui/kit/scale.h"
#include "ui/kit/svg_icon.h"
#include "ui/kit/ui_host.h"
#include "ui/kit/ui_log.h"

namespace {

// Joins the two mode labels to the colour rule in sheetRules; both sides must use this same tone.
constexpr char kModeTone[] = "locations";

// The membership alert of the mode and node rules: OK opens the plans.
QCoro::Task<> askToUpgrade(QPointer<QWidget> page, UiHost *ui, QString message)
{
  // The message is taken by value because the coroutine outlives the call that started it.
  const Texts &s = Texts::current();
  UiHost::Alert alert{s.tips(), message, s.upgradeSvip(), s.cancel(), true};
  const bool ok = co_await ui->alert(std::move(alert));
  // The page may be destroyed while the alert is open. The QPointer is then null, and OK opens
  // nothing.
  if (ok && page) ui->pushRoute(RouteName::vip);
}

QCoro::Task<> showModeHelp(UiHost *ui)
{
  const Texts &s = Texts::current();
  UiHost::Alert alert{s.modeDesc(), s.vpnDesc(), s.ok(), QString(), true};
  co_await ui->alert(std::move(alert));
}

} // namespace

LocationPage::LocationPage(PageContext &app, QWidget *parent) : QWidget(parent), _app(app)
{
  setObjectName(QStringLiteral("locationPage"));
  const LocationStyle style = LocationStyle::standard();
  AppStyle::fillBackground(this, style.background);

  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, Scale::w(style.top), 0, 0);
  column->setSpacing(Scale::w(style.barGap));

  auto *bar = new QHBoxLayout();
  bar->setContentsMargins(Scale::margins(style.barPadding));
  bar->setSpacing(Scale::w(style.barSpacing));
  _global = new QLabel(this);
  _global->setFont(Scale::font(style.modeFont));
  AppSheet::setTone(_global, kModeTone);
  bar->addWidget(_global);
  _switch = new ModeSwitch(style, this);
  bar->addWidget(_switch);
  _smart = new QLabel(this);
  _smart->setFont(Scale::font(style.modeFont));
  AppSheet::setTone(_smart, kModeTone);
  bar->addWidget(_smart);
  bar->addStretch(1);
  _help = new QToolButton(this);
  _help->setObjectName(QStringLiteral("modeHelp"));
  _help->setCursor(Qt::PointingHandCursor);
  const QSize helpSize(Scale::w(style.helpSize), Scale::w(style.helpSize));
  _help->setIcon(QIcon(SvgIcon::pixmap(QStringLiteral("icon_help"), helpSize, style.helpFill)));
  _help->setIconSize(helpSize);
  _help->setAutoRaise(true);
  bar->addWidget(_help);
  column->addLayout(bar);

  auto *scroll = new QScrollArea(this);
  scroll->setFocusPolicy(Qt::NoFocus); // Tab goes to the controls inside, and the area follows them
  scroll->setObjectName(QStringLiteral("nodeList"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  AppSheet::setScroll(scroll, AppSheet::Scroll::clear);
  _list = new QWidget(scroll);
  _listLayout = new QVBoxLayout(_list);
  _listLayout->setContentsMargins(0, 0, 0, Scale::w(style.listBottom));
  _listLayout->setSpacing(0);
  // This stretch stays last: tiles are inserted before it, so a short list keeps to the top
  // instead of spreading over the height.
  _listLayout->addStretch(1);
  scroll->setWidget(_list);
  column->addWidget(scroll, 1);

  connect(_switch, &ModeSwitch::toggleRequested, this, &LocationPage::_onModeToggle);
  connect(_help, &QToolButton::clicked, this, &LocationPage::_showHelp);
  if (NodeLogic *node = _app.nodeLogic()) {
    connect(node, &NodeLogic::modeChanged, this, &LocationPage::_showMode);
    // Notices that change neither the list nor the selection (the connect countdown) keep the tiles.
    connect(node, &NodeLogic::locationsChanged, this, &LocationPage::_showLocations);
  }
  // The first fill; later ones come from the signals.
  _showMode();
  _showLocations();
}

// Sorts by the group's number, then by the node's own. With group A at 2 holding a node at 5, and
// group B at 1 holding nodes at 9 and 3, the result is B's 3, B's 9, then A's 5.
QList<NodeData> LocationPage::orderedNodes(const QList<GroupData> &groups)
{
  struct Entry
  {
    qint64 groupSort;
    qint64 nodeSort;
    NodeData node;
  };
  QList<Entry> entries;
  for (const GroupData &group : groups) {
    for (const NodeData &node : group.nodeList.value_or(QList<NodeData>())) {
      // The node's group is found by its groupName; the first group of that name counts.
      const QString name = node.groupName.value_or(QString());
      const auto owner = std::find_if(groups.begin(), groups.end(), [&](const GroupData &g) { return g.name.value_or(QString()) == name; });
      // A node whose group name matches no group sorts as if its group had 0, and so does one
      // whose group has no sort. Missing names compare as empty text, so a node without a group
      // name finds the first group without a name.
      const qint64 groupSort = owner != groups.end() ? owner->sort.value_or(0) : 0;
      entries.append({groupSort, node.sort.value_or(0), node});
    }
  }
  // The sort is stable: nodes equal in both numbers keep the order in which the groups delivered
  // them.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
    return a.groupSort != b.groupSort ? a.groupSort < b.groupSort : a.nodeSort < b.nodeSort;
  });
  QList<NodeData> nodes;
  for (const Entry &entry : entries)
    nodes.append(entry.node);
  return nodes;
}

qint64 LocationPage::_level() const
{
  // Without a user controller the level is 0, the same as for a user without a membership that
  // counts here.
  return _app.userLogic() ? _app.userLogic()->userInfo().level : 0;
}

void LocationPage::_showMode()
{
  const Texts &s = Texts::current();
  _global->setText(s.globalMode());
  _smart->setText(s.smartMode());
  _help->setAccessibleName(s.modeDesc());
  NodeLogic *node = _app.nodeLogic();
  if (!node) return;
  // The switch stands for smart mode, so it is on when the controller is not global.
  _switch->setOn(!node->isGlobal());
  // A check box to assistive technology: "smart mode", checked or not.
  _switch->setAccessibleName(s.smartMode());
}

void LocationPage::_showLocations()
{
  NodeLogic *node = _app.nodeLogic();
  if (!node) return;
  const QList<NodeData> nodes = orderedNodes(node->groupList());
  const std::optional<qint64> selected = node->selectNode() ? node->selectNode()->id : std::nullopt;
  // The tiles go by deleteLater, as a notice may arrive while a tile's clicked signal is still
  // being handled, and that tile must live until its handler returns. Until then the old tiles
  // remain in the layout; the new ones, inserted from row 0, come before them.
  for (NodeTile *tile : std::as_const(_tiles))
    tile->deleteLater();
  _tiles.clear();
  int row = 0;
  for (const NodeData &item : nodes) {
    // The test of selected itself is needed: two empty optionals compare equal, so without it
    // every node lacking an id would be marked when nothing is selected.
    const bool isSelected = selected && item.id == selected;
    auto *tile = new NodeTile(item.key.value_or(QString()), DisplayText::line(BackendI18n::of(item.name.value_or(QString()))), isSelected,
                              LocationStyle::standard(), _list);
    // The node is captured by value, since the list it comes from ends with this function.
    connect(tile, &NodeTile::clicked, this, [this, item] { _onNodeTapped(item); });
    _listLayout->insertWidget(row++, tile);
    _tiles.append(tile);
  }
}

void LocationPage::_onModeToggle()
{
  NodeLogic *node = _app.nodeLogic();
  if (!node) return;
  // Leaving global mode is always allowed; entering it is for Black Gold (level 3).
  if (_level() > 2 || node->isGlobal()) {
    // The switch is not moved here; it follows when the controller's modeChanged runs _showMode.
    // At level 2 in global mode this line is reached and leaves it; at level 2 in smart mode the
    // notice below is shown instead.
    node->setIsGlobal(!node->isGlobal());
    return;
  }
  runDetached(lcUi, "the global-mode notice", askToUpgrade(this, &_app.ui(), Texts::current().vipTipsDesc()));
}

void LocationPage::_onNodeTapped(const NodeData &item)
{
  // Picking a country or region is for Black Gold; the automatic node (id -1) is for everyone.
  if (_level() < 3 && item.id.value_or(0) > 0) {
    // At level 2, a node with id 7 ends here with the notice and the page stays open, while id -1
    // goes on. A missing id counts as 0 and goes on too.
    runDetached(lcUi, "the location notice", askToUpgrade(this, &_app.ui(), Texts::current().locationSvipOnly()));
    return;
  }
  NodeLogic *node = _app.nodeLogic();
  if (!node) return;
  // Comes before the route changes, because item is a reference to the copy held by the tapped
  // tile's connection, which goes when the tile does.
  node->startNode(item);
  // Back to the connection: opened from the menu, the page has nothing below it, and the home
  // page takes its place.
  UiHost &ui = _app.ui();
  if (ui.canPopRoute())
    ui.popRoute();
  else
    ui.replaceRoute(RouteName::home);
}

void LocationPage::_showHelp()
{
  runDetached(lcUi, "the modes' help", showModeHelp(&_app.ui()));
}

QString LocationPage::sheetRules()
{
  return AppSheet::toneRule(kModeTone, LocationStyle::standard().text);
}
