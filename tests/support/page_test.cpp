/*
 * Builds the surroundings in which a single page can run, and renews them around each test. The
 * suite's set-up installs the application-wide hooks and style once; init then makes temporary
 * folders, loads the profile and creates a context, and cleanup takes these down in reverse.
 * Controllers come into being on the first call of their make function and share the context's one
 * HTTP client.
 */
#include "page_test.h"

#include <QApplication>
#include <QVBoxLayout>
#include <QtTest>

#include <chrono>

#include "control/base_url_check.h"
#include "control/locale_logic.h"
#include "control/message_center.h"
#include "control/node_logic.h"
#include "control/user_logic.h"
#include "core_processes.h"
#include "data/http_api.h"
#include "l10n/texts.h"
#include "state/prefs_store.h"
#include "state/profile.h"
#include "ui/kit/accessible_roles.h"
#include "ui/kit/app_sheet.h"
#include "ui/kit/pressable_accessible.h"
#include "ui/kit/return_presses.h"
#include "ui/kit/scale.h"
#include "ui/overlay/overlay_host.h"

using namespace std::chrono_literals;

namespace {

// Nothing listens there: a request the page sets off fails at once, and reaches no service.
constexpr auto kNowhere = "https://127.0.0.1:9";

// The repeats come after 10 and 20 ms, so a request that cannot connect gives up quickly and
// cleanup, which waits for pending requests, is not held up.
HttpApi::Timing shortTiming()
{
  HttpApi::Timing timing;
  timing.timeouts = {1000ms, 1000ms, 1000ms};
  timing.firstRepeat = 10ms;
  timing.secondRepeat = 20ms;
  return timing;
}

// The base-URL check's loading, which a page test never starts.
QCoro::Task<> loadNothing()
{
  co_return;
}

} // namespace

FakePageContext::FakePageContext(double timeScale) : _window(std::make_unique<QWidget>())
{
  Profile::data().service.baseApiUrl = QString::fromLatin1(kNowhere);
  // The list is replaced along with the current address, so that no other address in it can lead
  // to a real service.
  Profile::data().service.baseApiUrlList = {QString::fromLatin1(kNowhere)};
  _api = std::make_unique<HttpApi>(Profile::holder(), shortTiming());
  _window->setFixedSize(kWindowSize);
  // The window owns this layout, and _place fetches it with window().layout() to add the page, so
  // it must exist before a page is shown.
  new QVBoxLayout(_window.get());
  _window->layout()->setContentsMargins(0, 0, 0, 0);
  _overlay = new OverlayHost(_window.get(), timeScale);
}

FakePageContext::~FakePageContext()
{
  // The page and the overlay first, then the controllers they watch, in the root's order backwards.
  _window.reset();
  _locale.reset();
  _messages.reset();
  _baseUrl.reset();
  // The node controller was built with the user controller and the client, so it goes before both.
  _node.reset();
  _user.reset();
  _api.reset();
}

UserLogic &FakePageContext::makeUser()
{
  if (!_user) _user = std::make_unique<UserLogic>(*_api, Profile::holder().account());
  return *_user;
}

NodeLogic &FakePageContext::makeNode()
{
  if (!_node) _node = std::make_unique<NodeLogic>(*_api, Profile::holder().tunnel(), testCoreControl(), makeUser());
  return *_node;
}

BaseUrlCheck &FakePageContext::makeBaseUrl()
{
  if (!_baseUrl) _baseUrl = std::make_unique<BaseUrlCheck>(Profile::holder().service(), loadNothing, BaseUrlCheck::Timing{});
  return *_baseUrl;
}

MessageCenter &FakePageContext::makeMessages(std::function<qint64()> nowMs)
{
  // The clock counts only on the first call: once the controller exists, a later call returns it
  // and ignores the nowMs it was given.
  if (!_messages) _messages = std::make_unique<MessageCenter>(*_api, Profile::holder().messages(), std::move(nowMs));
  return *_messages;
}

LocaleLogic &FakePageContext::makeLocale()
{
  if (!_locale) _locale = std::make_unique<LocaleLogic>();
  return *_locale;
}

void PageTest::initTestCase()
{
  // What the window does before its first widget.
  PressableAccessible::install();
  AccessibleRoles::install();
  ReturnPresses::install(*QCoreApplication::instance());
  // Set before the style sheet is built below, since the sheet's sizes are scaled to this window.
  Scale::setWindowSize(FakePageContext::kWindowSize);
  qApp->setStyleSheet(AppSheet::build());
}

void PageTest::init()
{
  // This comes first: its constructor resets the profile data and redirects the configuration
  // folder, which Profile::init then reads from.
  _home = std::make_unique<TempConfigHome>();
  qputenv("XDG_CACHE_HOME", QFile::encodeName(_home->configHome() + QStringLiteral("/cache")));
  qputenv("XDG_DATA_HOME", QFile::encodeName(_home->configHome() + QStringLiteral("/data")));
  await(Profile::init());
  Texts::load(QStringLiteral("en"));
  _context = std::make_unique<FakePageContext>();
}

void PageTest::cleanup()
{
  if (_context) QTRY_COMPARE(_context->api().pendingRequests(), 0);
  _context.reset();
  // Pending preference writes must finish while the temporary folder still exists, because
  // resetting _home removes it.
  PrefsStore::flush().waitForFinished();
  _home.reset();
}

void PageTest::_place(QWidget *page)
{
  QWidget &window = _context->window();
  window.layout()->addWidget(page);
  window.show();
  window.activateWindow();
  if (!QTest::qWaitForWindowActive(&window)) qWarning("the page's window is not active");
}
