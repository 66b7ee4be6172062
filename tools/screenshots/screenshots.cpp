// Renders the client's screens to PNG under the offscreen platform, with the local service
// simulator's data: every route, the toast, the loading indicator, the notice and each dialog,
// in English and in Chinese. Two runs on the same code give the same pictures: the animations
// keep a time that moves only as the script says (SteppedAnimationDriver), and what the client
// shows of a time it did not take from its own clock (the log's stamps, the messages' dates)
// reads a fixed moment.
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include <qcoro/qcorotimer.h>

#include "common/detached_task.h"
#include "control/launch_logic.h"
#include "control/locale_logic.h"
#include "control/node_logic.h"
#include "control/user_logic.h"
#include "control/vip_logic.h"
#include "data/http_transport.h"
#include "l10n/texts.h"
#include "page/account_flows.h"
#include "page/home_page.h"
#include "page/log_list_model.h"
#include "page/log_viewer_page.h"
#include "page/report_dialog.h"
#include "page/traffic_line.h"
#include "root/main_window.h"
#include "root/routes.h"
#include "root/widget_ui_host.h"
#include "state/profile.h"
#include "ui/kit/route_names.h"
#ifdef VELKA_HAS_SIMULATOR
#include "service_simulator.h"
#endif
#include "core/core_log_buffer.h"
#include "core/native_util.h"
#include "state/prefs_store.h"
#include "ui/frame/navigator.h"
#include "ui/kit/ui_log.h"
#include "ui/overlay/modal_layer.h"
#include "ui/overlay/overlay_host.h"
#include "ui/overlay/overlay_notice.h"
#include "ui/overlay/progress_dialog.h"

#include "stepped_animation_driver.h"

using namespace std::chrono_literals;

namespace {

QString g_outDir;
int g_status = 0;
QList<QPair<QString, QImage>> g_shots; // of the current language, for the overview sheet
SteppedAnimationDriver *g_animations = nullptr;

// The moment the pictures show where a time does not come from the client's own clock: the
// log's stamps and the simulator's messages. (The client's clock still runs: a membership counts
// its days from now, and the simulator gives the demo account 30 of them from its start.)
const QDateTime g_shotTime(QDate(2026, 5, 4), QTime(9, 30), Qt::UTC);

// Qt's animations are advanced in ticks of its usual length.
constexpr int kAnimationTickMs = 16;

QCoro::Task<> wallWait(std::chrono::milliseconds time)
{
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(time);
  co_await timer;
}

// Waits time on the wall clock, for the simulator's replies and the pages' own timers, then moves
// the animation time on by as much, tick by tick: what starts moving while the script waits is
// at the same point of its motion in every run.
QCoro::Task<> pause(std::chrono::milliseconds time)
{
  co_await wallWait(time);
  for (int left = int(time.count()); left > 0; left -= kAnimationTickMs) {
    g_animations->step(std::min(left, kAnimationTickMs));
    co_await wallWait(0ms); // what a tick set off (an animation that follows another) starts
  }
}

// The pictures the README shows, also written at half size to <out>/small/.
const QStringList g_readmeShots{QStringLiteral("route-home-connected-en"),
                                QStringLiteral("route-location-en"),
                                QStringLiteral("route-account-signed-in-en"),
                                QStringLiteral("route-vip-en"),
                                QStringLiteral("route-share-cn"),
                                QStringLiteral("route-pay-plan-cn")};

void save(QWidget &window, const QString &name)
{
  const QString file = g_outDir + QLatin1Char('/') + name + QStringLiteral(".png");
  if (g_readmeShots.contains(name)) {
    QDir().mkpath(g_outDir + QStringLiteral("/small"));
    const QImage half = window.grab().toImage().scaled(window.size() / 2, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    half.save(g_outDir + QStringLiteral("/small/") + name.mid(6) + QStringLiteral(".png"));
  }
  if (!window.grab().save(file)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    g_status = 1;
    return;
  }
  std::printf("%s\n", qPrintable(file));
  g_shots.append({name, window.grab().toImage()});
}

// All shots of one language at half size on one sheet, for a quick look.
void saveOverview(const QString &lang)
{
  const int columns = 5;
  const QSize cell(300, 270);
  const int rows = int((g_shots.size() + columns - 1) / columns);
  QImage sheet(columns * cell.width(), rows * cell.height(), QImage::Format_ARGB32);
  sheet.fill(Qt::white);
  QPainter painter(&sheet);
  for (int i = 0; i < g_shots.size(); ++i) {
    const QPoint at((i % columns) * cell.width(), (i / columns) * cell.height());
    painter.drawImage(QRect(at, QSize(300, 250)), g_shots[i].second);
    painter.drawText(QRect(at + QPoint(0, 250), QSize(300, 20)), Qt::AlignCenter, g_shots[i].first);
  }
  painter.end();
  sheet.save(g_outDir + QStringLiteral("/overview-") + lang + QStringLiteral(".png"));
  g_shots.clear();
}

// What the log viewer shows: a start, the core's output (one entry coloured by the core for a
// terminal), a warning, an error and a stop.
void fillLog(CoreLogBuffer &log)
{
  log.clear();
  log.add(QStringLiteral("Starting process: velka_core run -c config.json -D cache"));
  log.add(QStringLiteral("[STDERR] \x1b[36mINFO\x1b[0m[0000] network: updated default interface eth0"));
  log.add(QStringLiteral("[STDERR] INFO[0000] inbound/tun[tun-in]: started at tun0\nINFO[0000] sing-box started (0.31s)"));
  log.add(QStringLiteral("[STDERR] \x1b[31mERROR\x1b[0m[0012] dns: exchange failed for www.example.org: context deadline exceeded"));
  log.add(QStringLiteral("warn: the system proxy could not be cleared"));
  log.add(QStringLiteral("Process exited with error code 1"));
  for (int i = 0; i < 30; ++i)
    log.add(QStringLiteral("[STDERR] INFO[%1] outbound/vless[node-17]: outbound connection to 203.0.113.17:443")
                .arg(20 + i, 4, 10, QLatin1Char('0')));
  log.add(QStringLiteral("Process stopping"));
}

// The log viewer's entries with the pictures' moment as their stamp ("[yyyy-MM-dd HH:mm:ss] ..."):
// fillLog's entries carry the time it ran.
void restampLog(LogViewerPage &page, const CoreLogBuffer &log)
{
  const QString stamp = QLatin1Char('[') + g_shotTime.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char(']');
  QStringList logs = log.entries();
  for (QString &entry : logs)
    entry.replace(0, stamp.size(), stamp);
  const quint64 first = log.firstNumber();
  page.model()->refresh({}, first + quint64(logs.size())); // every row leaves
  page.model()->refresh(logs, first);
}

QCoro::Task<> shoot(MainWindow &app, const QString &lang)
{
  fillLog(app.appState().core().log());
  const QString suffix = QLatin1Char('-') + lang;
  co_await pause(300ms);
  save(app, QStringLiteral("launch") + suffix);
  co_await pause(1500ms); // the launch page leads to the home page; the controllers load
  for (const QString &route : Routes::names()) {
    // Menu routes replace one another; the others open on top of the home page.
    app.navigator().resetTo(QStringLiteral("/home"));
    if (route != QLatin1String("/home")) app.navigator().push(route);
    auto *logViewer = route == RouteName::logViewer ? app.findChild<LogViewerPage *>() : nullptr;
    if (logViewer) {
      restampLog(*logViewer, app.appState().core().log());
      co_await pause(900ms); // its first refresh (after 500 ms) scrolls to the end
    } else {
      co_await pause(400ms);
    }
    save(app, QStringLiteral("route") + QString(route).replace(QLatin1Char('/'), QLatin1Char('-')) + suffix);
  }
  // The connection's states as the home page shows them, and the locations page in global mode
  // (set directly: these are pictures of the pages, not of a connection).
  NodeLogic *node = app.appState().nodeLogic();
  app.navigator().resetTo(QStringLiteral("/home"));
  struct Shot
  {
    CoreStatus status;
    const char *name;
    std::optional<QString> desc;
    std::optional<QString> failure = std::nullopt;
  };
  const Shot states[] = {
      {CoreStatus::connecting, "connecting", std::nullopt},
      {CoreStatus::connected, "connected", QStringLiteral("（HK-2）")},
      {CoreStatus::disconnecting, "disconnecting", std::nullopt},
      // The tunnel dropped while wanted: it comes back with the network.
      {CoreStatus::reconnecting, "reconnecting", std::nullopt},
      // The core may not create its tunnel (no capability, no elevation).
      {CoreStatus::disconnected, "not-authorized", QStringLiteral("（") + Texts::current().vpnAuthFailed() + QStringLiteral("）")},
      // A core that refused to start, in the words the real one has for a port taken.
      {CoreStatus::connectError, "start-failed", QStringLiteral("（") + Texts::current().connectFailed() + QStringLiteral("）"),
       Texts::current().coreStartFailed(NodeLogic::shortReason(
           QStringLiteral("start service: start inbound/mixed[mixed-in]: listen tcp 127.0.0.1:2080: bind: address already in use")))}};
  for (const auto &[status, name, desc, failure] : states) {
    node->setStartFailure(failure);
    node->setCoreStatus(status);
    node->setDesc(desc);
    co_await pause(400ms);
    // Twelve and a half minutes into a connection, with figures of a second of it: set here,
    // as no core runs behind these pictures.
    if (HomePage *home = app.findChild<HomePage *>(); home && status == CoreStatus::connected) {
      CoreTraffic::Figures figures;
      figures.up = 48 * 1024;
      figures.down = 1258291;
      figures.upTotal = 13002342;
      figures.downTotal = 478150656;
      figures.known = true;
      home->trafficLine()->display(754000, figures);
    }
    save(app, QStringLiteral("route-home-") + QLatin1String(name) + suffix);
  }
  node->setStartFailure(std::nullopt);
  node->setCoreStatus(CoreStatus::disconnected);
  node->setDesc(std::nullopt);
  const bool wasGlobal = node->isGlobal();
  node->setIsGlobal(true);
  app.navigator().push(QStringLiteral("/location"));
  co_await pause(400ms);
  save(app, QStringLiteral("route-location-global") + suffix);
  node->setIsGlobal(wasGlobal);

  // The settings with both start-up switches on (the login entry lies in this run's own
  // configuration folder, and goes again).
  LaunchLogic *launch = app.appState().launchLogic();
  launch->setStartAtLogin(true);
  launch->setConnectAtStart(true);
  app.navigator().resetTo(QStringLiteral("/setting"));
  co_await pause(400ms);
  save(app, QStringLiteral("route-setting-on") + suffix);
  launch->setStartAtLogin(false);
  launch->setConnectAtStart(false);

  // The pay page with a plan picked on the plans page.
  VipLogic *vip = app.appState().vipLogic();
  if (!vip->sVipList().isEmpty()) {
    app.navigator().resetTo(QStringLiteral("/vip"));
    vip->choosePlan(vip->sVipList().first());
    app.appState().ui().pushRoute(QStringLiteral("/pay"));
    co_await pause(400ms);
    save(app, QStringLiteral("route-pay-plan") + suffix);
  }
  app.navigator().resetTo(QStringLiteral("/setting"));
  co_await pause(200ms);

  app.uiHost().toast(Texts::current().copySuccess());
  co_await pause(400ms);
  save(app, QStringLiteral("toast") + suffix);
  app.uiHost().showLoading();
  co_await pause(400ms);
  save(app, QStringLiteral("loading") + suffix);
  app.uiHost().dismissLoading();
  co_await pause(400ms);
  app.uiHost().notice(QStringLiteral("Maintenance tonight"), QStringLiteral("Some locations restart between 02:00 and 03:00."));
  co_await pause(1200ms);
  save(app, QStringLiteral("notice") + suffix);

  struct DialogShot
  {
    const char *name;
    AppDialog::Options options;
  };
  const Texts &s = Texts::current();
  QString longNotes; // a forced update with more notes than the window holds
  for (int i = 1; i <= 40; ++i)
    longNotes += QStringLiteral("%1. A change in this release, described at some length.\n").arg(i);
  const DialogShot dialogs[] = {
      {"dialog-long", {s.newVersionTips(), longNotes.trimmed(), s.updateNow(), {}, false, false, {}, {}}},
      {"dialog-alert",
       {s.newVersionTips(), QStringLiteral("Faster connections and a new look."), s.updateNow(), s.cancel(), true, false, {}, {}}},
      {"dialog-ok-only", {s.tips(), s.expireMessage(), s.ok(), {}, false, false, {}, {}}},
      {"dialog-text-input", {s.backup(), {}, s.confirm(), s.cancel(), true, true, s.ip(), QStringLiteral("https://backup.example.org")}},
  };
  for (const DialogShot &shot : dialogs) {
    runDetached(lcUi, "a dialog for its picture", app.overlay().dialog(shot.options)); // answered below
    co_await pause(300ms);
    save(app, QLatin1String(shot.name) + suffix);
    if (ModalLayer *layer = app.overlay().topLayer()) layer->finish(ModalLayer::dismissed);
    co_await pause(100ms);
  }
  {
    auto *report = new ReportDialog(&app);
    report->chips()[1]->setChecked(true);
    report->remarkField()->setPlainText(QStringLiteral("Fails on the office Wi-Fi since Monday"));
    runDetached(lcUi, "the report dialog for its picture", app.overlay().open(report));
    co_await pause(300ms);
    save(app, QStringLiteral("dialog-report") + suffix);
    if (ModalLayer *layer = app.overlay().topLayer()) layer->finish(ModalLayer::dismissed);
    co_await pause(100ms);
  }
  {
    // An update package on its way in: 40 of 100.
    auto *download = new ProgressDialog(&app, s.updateDownloading(), s.cancel());
    download->setProgress(40, 100);
    runDetached(lcUi, "the download dialog for its picture", app.overlay().open(download));
    co_await pause(300ms);
    save(app, QStringLiteral("dialog-update-download") + suffix);
    if (ModalLayer *layer = app.overlay().topLayer()) layer->finish(ProgressDialog::done);
    co_await pause(100ms);
  }
  runDetached(lcUi, "a sheet for its picture", app.overlay().actionSheet(s.language(), {s.langChinese(), s.langEnglish()}, s.cancel()));
  co_await pause(300ms);
  save(app, QStringLiteral("dialog-action-sheet") + suffix);
  if (ModalLayer *layer = app.overlay().topLayer()) layer->finish(ModalLayer::dismissed);
  co_await pause(2500ms); // the toast and the notice leave

  // The account page of a named account on two devices (the other one is made up).
  UserLogic *user = app.appState().userLogic();
  runDetached(lcUi, "signing in",
              AccountFlows::submitCredentials(app.appState().ui(), *user, QStringLiteral("demo"), QStringLiteral("demo1234"), true));
  co_await pause(1200ms);
  app.navigator().push(QStringLiteral("/account"));
  co_await pause(800ms);
  UserSessionResp sessions = user->userSession();
  if (sessions.list && user->thisDeviceEid()) {
    UserSessionData phone;
    phone.device = DeviceResp{};
    phone.device->eid = *user->thisDeviceEid() + 7;
    phone.device->osType = QStringLiteral("Android");
    sessions.list->append(phone);
    user->setUserSession(sessions);
  }
  // The sign-in announces the newest message; it is not part of this picture.
  for (OverlayNotice *notice : app.findChildren<OverlayNotice *>())
    notice->close();
  co_await pause(1500ms);
  save(app, QStringLiteral("route-account-signed-in") + suffix);
  // The next language starts as the device account again.
  runDetached(lcUi, "signing out", AccountFlows::signOut(app.appState().ui(), *user));
  co_await pause(1200ms);
}

QCoro::Task<> run(const QString &baseUrl)
{
  for (const QString &lang : {QStringLiteral("en"), QStringLiteral("cn")}) {
    PrefsStore::putString(QStringLiteral("app_locale"), lang);
    AppContext::Options options;
    options.tray = Tray::Mode::never;
    MainWindow app(options);
    Profile::data().service.baseApiUrl = baseUrl;
    app.showAndFocus();
    co_await shoot(app, lang);
    saveOverview(lang);
  }
  qApp->exit(g_status);
}

} // namespace

int main(int argc, char *argv[])
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // A profile of its own, never the user's: Linux's folders and Windows' roaming and local ones.
  QTemporaryDir home;
  for (const char *name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "APPDATA", "LOCALAPPDATA"})
    qputenv(name, QFile::encodeName(QDir::toNativeSeparators(home.filePath(QString::fromLatin1(name)))));
  QApplication app(argc, argv);
  SteppedAnimationDriver animations;
  animations.hold();
  g_animations = &animations;
  // velka-screenshots [<folder>] [--api-base-url <url> --ca-file <ca.pem>]: a simulator running
  // elsewhere (the Windows build has none of its own), or one started here.
  QStringList args = QCoreApplication::arguments().mid(1);
  QString baseUrl;
  QString caPath;
  for (qsizetype i = 0; i < args.size();) {
    QString *option = args[i] == QLatin1String("--api-base-url") ? &baseUrl : args[i] == QLatin1String("--ca-file") ? &caPath : nullptr;
    if (!option || i + 1 == args.size()) {
      ++i;
      continue;
    }
    *option = args[i + 1];
    args.remove(i, 2);
  }
  g_outDir = !args.isEmpty() ? args.first() : QDir::currentPath() + QStringLiteral("/screenshots");
  QDir().mkpath(g_outDir);

#ifdef VELKA_HAS_SIMULATOR
  ServiceSimulator sim;
  if (baseUrl.isEmpty()) {
    if (!sim.start(0, home.filePath(QStringLiteral("tls")))) {
      std::fprintf(stderr, "the service simulator did not start\n");
      return 1;
    }
    baseUrl = sim.baseUrl();
    caPath = sim.caPath();
    sim.resetMessages(g_shotTime.toMSecsSinceEpoch());
  }
#endif
  if (baseUrl.isEmpty() || caPath.isEmpty()) {
    std::fprintf(stderr, "usage: velka-screenshots [<folder>] --api-base-url <simulator's URL> --ca-file <its ca.pem>\n");
    return 2;
  }
  HttpTransport::setExtraCaCertificates(QSslCertificate::fromPath(caPath));
  QTimer::singleShot(0, &app, [baseUrl] {
    [](QString url) -> QCoro::Task<> {
      co_await Profile::init();
      Profile::data().service.baseApiUrl = url;
      Profile::data().service.baseApiUrlList = {url};
      co_await run(url);
    }(baseUrl);
  });
  return app.exec();
}
