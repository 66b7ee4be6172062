/*
 * Plays one continuous story in which each slot starts from what the earlier ones left, such as
 * the open window, the signed-in user or the connected core. Qt Test runs the slots in declaration
 * order, so moving or dropping one can break those after it. The lookup helpers find the current
 * page, dialog or control anew at each call, and the QTRY macros repeat such lookups while the
 * event loop runs. Where a step counts requests, it often notes the number before an action and
 * expects one more afterwards.
 */
#include <QtTest>
#include <QtWidgets>

#include <nlohmann/json.hpp>

#include "browser_stand_in.h"
#include "control/base_url_check.h"
#include "control/message_center.h"
#include "control/node_logic.h"
#include "control/user_logic.h"
#include "control/vip_logic.h"
#include "core/core_log_buffer.h"
#include "core/native_util.h"
#include "core_processes.h"
#include "data/http_api.h"
#include "l10n/texts.h"
#include "page/account_page.h"
#include "page/credentials_page.h"
#include "page/modify_page.h"
#include "page/pay_page.h"
#include "page/report_dialog.h"
#include "page/setting_page.h"
#include "page/vip_page.h"
#include "root/main_window.h"
#include "service_simulator.h"
#include "simulator_home.h"
#include "state/prefs_store.h"
#include "state/profile.h"
#include "test_support.h"
#include "ui/frame/menu_item_view.h"
#include "ui/frame/navigator.h"
#include "ui/frame/window_frame.h"
#include "ui/kit/filled_button.h"
#include "ui/kit/input_field.h"
#include "ui/overlay/app_dialog.h"
#include "ui/overlay/overlay_host.h"
#include "ui/overlay/overlay_notice.h"
#include "ui/overlay/toast_queue.h"
#include "window_test.h"

// The story of a new user, through the real window (offscreen), the simulator over HTTPS and the
// stand-in core as a real child process. Controls are found by their objectName; each step
// checks what the simulator received.
class TestStory : public WindowTest
{
  Q_OBJECT

public:
  // The first slot creates _app and the others go on using it, so the set-up has to last for the
  // whole suite.
  TestStory() : WindowTest(Scope::suite) {}

private:
  BrowserStandIn _browser;
  // Filled from the first slot on, so a step can still check a toast that has already left the
  // screen.
  QStringList _toasts;

  // Null when no visible widget has the name, which lets QTRY_VERIFY(find(...)) wait for one to
  // appear.
  template<class T = QWidget> T *find(const QString &name)
  {
    T *found = nullptr;
    for (T *candidate : _app->findChildren<T *>(name))
      if (candidate->isVisible()) found = candidate; // the newest visible one
    return found;
  }

  // Gives null when the current page has no frame or the framed page is of another type. The
  // pointer belongs to the page current at the call; look it up again after a change of route.
  template<class T> T *page()
  {
    auto *frame = qobject_cast<WindowFrame *>(_app->navigator().currentPage());
    return frame ? qobject_cast<T *>(frame->page()) : nullptr;
  }

  void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(5, 5)); }

  // A failed QVERIFY returns from this helper only; the calling slot carries on to its next check.
  void clickMenu(const QString &type)
  {
    auto *frame = qobject_cast<WindowFrame *>(_app->navigator().currentPage());
    QVERIFY(frame);
    click(frame->menuItem(type));
  }

  // Null as well when the top layer is some other kind of layer.
  AppDialog *dialog() { return qobject_cast<AppDialog *>(_app->overlay().topLayer()); }

  // clear() makes the text replace what the field held; the characters then arrive as key events,
  // as from a keyboard.
  static void type(InputField *field, const QString &text)
  {
    field->lineEdit()->setFocus();
    field->lineEdit()->clear();
    QTest::keyClicks(field->lineEdit(), text);
  }

  // Searches from the newest request back. The list is held in a local so that both iterators
  // belong to the same one. A path that was not requested gives a null Json.
  Json lastBody(const QString &path) const
  {
    const QList<ServiceSimulator::Request> requests = _sim->requests();
    for (auto it = requests.crbegin(); it != requests.crend(); ++it)
      if (it->path == path) return Json::parse(it->body.toStdString());
    return Json();
  }

  // At least one login must have been received: value() throws on a null Json.
  QString lastLoginType() const { return QString::fromStdString(lastBody(QStringLiteral("/v1/user/login")).value("loginType", "")); }

  NodeLogic *node() { return _app->appState().nodeLogic(); }
  UserLogic *user() { return _app->appState().userLogic(); }

private Q_SLOTS:
  void firstStartSignsTheComputerIn()
  {
    _app = startWindow(QStringLiteral("machine-story"));
    waitForHome(*_app);
    connect(_app->overlay().toasts(), &ToastQueue::shown, this, [this](const QString &text) { _toasts << text; });
    QCOMPARE(lastLoginType(), QStringLiteral("anonymous"));
    QCOMPARE(_app->navigator().history(), QStringList{QStringLiteral("/home")});
    QVERIFY(!user()->isSignedIn());
    QTRY_VERIFY(!node()->groupList().isEmpty());
  }

  // One connection must ask for exactly one line configuration and leave exactly one child process
  // running. Starting a real process may outlast the 5 s that the QTRY macros wait by default,
  // hence the longer limits.
  void connectAndDisconnect()
  {
    const int lines = _sim->requestCount(QStringLiteral("/v3/vpn/line/config/encry"));
    click(find(QStringLiteral("connectRings")));
    QTRY_COMPARE_WITH_TIMEOUT(node()->coreStatus(), CoreStatus::connected, 15000);
    QCOMPARE(_sim->requestCount(QStringLiteral("/v3/vpn/line/config/encry")), lines + 1);
    QCOMPARE(cores(QCoreApplication::applicationPid()).size(), 1);

    click(find(QStringLiteral("connectRings")));
    QTRY_COMPARE_WITH_TIMEOUT(node()->coreStatus(), CoreStatus::disconnected, 10000);
    // The status and the end of the process are checked apart, as the status alone does not prove
    // that the child is gone.
    QTRY_VERIFY(cores(QCoreApplication::applicationPid()).isEmpty());
  }

  // A message arrives; the sign-up reloads the user and the messages, which announce it.
  void signUpAndReadTheAnnouncement()
  {
    _sim->addMessage(QStringLiteral("Story news"), QStringLiteral("A new location is open."));
    click(find(QStringLiteral("userCard")));
    QTRY_COMPARE(_app->navigator().currentRoute(), QStringLiteral("/signIn"));
    click(page<CredentialsPage>()->linkButton());
    QTRY_COMPARE(_app->navigator().currentRoute(), QStringLiteral("/signUp"));
    // Sign-in and sign-up are both a CredentialsPage, so the page is fetched only after the route
    // has changed; earlier, this would give the sign-in page.
    auto *signUp = page<CredentialsPage>();
    type(signUp->usernameField(), QStringLiteral("story-user"));
    type(signUp->passwordField(), QStringLiteral("story-pass-1"));
    QTest::keyClick(signUp->passwordField()->lineEdit(), Qt::Key_Return);
    QTRY_COMPARE(_app->navigator().history(), QStringList{QStringLiteral("/home")});
    QCOMPARE(lastLoginType(), QStringLiteral("reg"));
    QTRY_COMPARE(user()->userInfo().username.value_or(QString()), QStringLiteral("story-user"));

    QTRY_VERIFY(find<OverlayNotice>(QStringLiteral("notice")));
    OverlayNotice *notice = find<OverlayNotice>(QStringLiteral("notice"));
    QCOMPARE(notice->findChild<QLabel *>(QStringLiteral("noticeTitle"))->text(), QStringLiteral("Story news"));
    const int lists = _sim->requestCount(QStringLiteral("/app/message/list"));
    // Press and release at one point move 0, under the limit of 8 in mouseReleaseEvent(), and lie
    // inside, so this counts as a tap; the centre also keeps clear of the close button at the
    // right.
    QTest::mouseClick(notice, Qt::LeftButton, {}, notice->rect().center());
    QTRY_COMPARE(_app->navigator().currentRoute(), QStringLiteral("/msg"));
    QTRY_COMPARE(_sim->requestCount(QStringLiteral("/app/message/list")), lists + 1);
    QTRY_VERIFY(find<QLabel>(QStringLiteral("msgTitle")));
    QCOMPARE(_app->findChildren<QLabel *>(QStringLiteral("msgTitle")).first()->text(), QStringLiteral("Story news"));
    QVERIFY(_app->appState().messageCenter()->hasNewMessage()); // the announcement's way in keeps the mark

    // Messages from the menu (from another page: the selected item does nothing) marks them read.
    clickMenu(QStringLiteral("home"));
    clickMenu(QStringLiteral("msg"));
    QTRY_VERIFY(!_app->appState().messageCenter()->hasNewMessage());
  }

  void removeAnotherDevice()
  {
    // The second device of the same account; its eid is what the kick request must carry. The
    // count goes from 2, this computer and the phone, to 1.
    const qint64 other = _sim->signInElsewhere(QStringLiteral("story-user"), QStringLiteral("phone-1"), QStringLiteral("Android"));
    QVERIFY(other > 0);
    click(find(QStringLiteral("userCard")));
    QTRY_COMPARE(_app->navigator().currentRoute(), QStringLiteral("/account"));
    QTRY_VERIFY(find<QPushButton>(QStringLiteral("removeDeviceButton")));
    QCOMPARE(find<QLabel>(QStringLiteral("deviceCount"))->text(), QStringLiteral("Devices 2"));
    click(find<QPushButton>(QStringLiteral("removeDeviceButton")));
    QTRY_VERIFY(dialog());
    click(dialog()->okButton());
    QTRY_COMPARE(_sim->requestCount(QStringLiteral("/v1/user/kick_device")), 1);
    QCOMPARE(lastBody(QStringLiteral("/v1/user/kick_device"))["eid"], Json(other));
    QTRY_COMPARE(find<QLabel>(QStringLiteral("deviceCount"))->text(), QStringLiteral("Devices 1"));
  }

  void changeThePasswordThenSignOutAndInWithIt()
  {
    click(find(QStringLiteral("pencilButton")));
    QTRY_COMPARE(_app->navigator().currentRoute(), QStringLiteral("/modify"));
    auto *modify = page<ModifyPage>();
    type(modify->passwordField(), QStringLiteral("story-pass-2"));
    QTest::keyClick(modify->passwordField()->lineEdit(), Qt::Key_Return);
    QTRY_VERIFY(_toasts.contains(QStringLiteral("Saved.")));
    QCOMPARE(lastBody(QStringLiteral("/v1/user/set_password"))["password"], Json("story-pass-2"));

    _app->navigator().pop();
    QTRY_COMPARE(_app->navigator().currentRoute(), QStringLiteral("/account"));
    click(find<QPushButton>(QStringLiteral("signOutButton")));
    QTRY_VERIFY(dialog());
    click(dialog()->okButton());
    // Signing out is sent as a login request too, of type logout.
    QTRY_COMPARE(lastLoginType(), QStringLiteral("logout"));
    QTRY_VERIFY(!user()->isSignedIn());

    QTRY_VERIFY(find(QStringLiteral("userCard")));
    click(find(QStringLiteral("userCard")));
    QTRY_COMPARE(_app->navigator().currentRoute(), QStringLiteral("/signIn"));
    auto *signIn = page<CredentialsPage>();
    type(signIn->usernameField(), QStringLiteral("story-user"));
    type(signIn->passwordField(), QStringLiteral("story-pass-2"));
    QTest::qWait(600); // past the account controller's guard against a second press after the sign-out
    click(signIn->submitButton());
    QTRY_COMPARE(_app->navigator().history(), QStringList{QStringLiteral("/home")});
    QCOMPARE(lastLoginType(), QStringLiteral("username"));
    QTRY_VERIFY(user()->isSignedIn());
  }

  void buyBlackGold()
  {
    click(find(QStringLiteral("userCard")));
    QTRY_COMPARE(_app->navigator().currentRoute(), QStringLiteral("/account"));
    click(find(QStringLiteral("membershipCard")));
    QTRY_COMPARE(_app->navigator().currentRoute(), QStringLiteral("/vip"));
    QWidget *blackGold = find(QStringLiteral("blackGoldColumn"));
    const auto shownPlan = [blackGold] {
      PlanCard *card = nullptr;
      for (PlanCard *candidate : blackGold->findChildren<PlanCard *>())
        if (candidate->isVisible()) card = candidate; // the tier's last plan
      return card;
    };
    // The plan cards can appear after the route has changed, so they are waited for before one is
    // taken.
    QTRY_VERIFY(shownPlan());
    PlanCard *card = shownPlan();
    const qint64 priceId = *card->plan().id; // picking it rebuilds the page
    click(card);
    QTRY_COMPARE(_app->navigator().currentRoute(), QStringLiteral("/pay"));
    click(page<PayPage>()->alipayButton());
    QTRY_COMPARE(_browser.opened.size(), 1);
    QCOMPARE(lastBody(QStringLiteral("/v2/order/create/epay"))["priceId"], Json(priceId));
    QTRY_VERIFY(dialog());
    click(dialog()->okButton());

    QNetworkAccessManager net;
    // Stands for the payer finishing in the browser, by requesting /complete under the address
    // that was opened.
    QNetworkReply *paid = net.get(QNetworkRequest(QUrl(_browser.opened.first().toString() + QStringLiteral("/complete"))));
    QTRY_VERIFY(paid->isFinished());
    QCOMPARE(paid->error(), QNetworkReply::NoError);
    paid->deleteLater();
    // Back from the browser.
    QApplication::setActiveWindow(nullptr);
    // The call above drops the activation first, because activating a window that is already
    // active changes nothing and would not look like a return to it.
    QApplication::setActiveWindow(_app.get());
    QTRY_COMPARE(user()->userInfo().level, 3);
  }

  void changeModeAndLocationWhileConnected()
  {
    _app->navigator().resetTo(QStringLiteral("/home"));
    click(find(QStringLiteral("connectRings")));
    QTRY_COMPARE_WITH_TIMEOUT(node()->coreStatus(), CoreStatus::connected, 15000);

    clickMenu(QStringLiteral("location"));
    QTRY_COMPARE(_app->navigator().currentRoute(), QStringLiteral("/location"));
    // The mode is compared with its own earlier value, so the step holds whichever mode was set.
    const bool wasGlobal = node()->isGlobal();
    click(find(QStringLiteral("modeSwitch")));
    QTRY_COMPARE(node()->isGlobal(), !wasGlobal);

    const QList<QWidget *> tiles = _app->findChildren<QWidget *>(QStringLiteral("nodeTile"));
    QVERIFY(tiles.size() > 2);
    const int lines = _sim->requestCount(QStringLiteral("/v3/vpn/line/config/encry"));
    click(tiles[2]); // the first two are the automatic choice and the first location
    QTRY_COMPARE(_app->navigator().currentRoute(), QStringLiteral("/home"));
    // The status may still read connected from the old line, so the request is awaited first; it
    // shows that the change has begun.
    QTRY_COMPARE(_sim->requestCount(QStringLiteral("/v3/vpn/line/config/encry")), lines + 1);
    QTRY_COMPARE_WITH_TIMEOUT(node()->coreStatus(), CoreStatus::connected, 15000);
    // An absent id reads as 0 and fails, so this requires a definite location.
    QVERIFY(node()->selectNode() && node()->selectNode()->id.value_or(0) > 0);
    QCOMPARE(lastBody(QStringLiteral("/v3/vpn/line/config/encry"))["vpn_node"]["id"], Json(*node()->selectNode()->id));
    QCOMPARE(cores(QCoreApplication::applicationPid()).size(), 1);
  }

  void shareTheInvitation()
  {
    clickMenu(QStringLiteral("share"));
    QTRY_COMPARE(_app->navigator().currentRoute(), QStringLiteral("/share"));
    click(find(QStringLiteral("shareLinkRow")));
    QTRY_VERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("/share?eid=") + QString::number(*user()->userInfo().eid)));
  }

  void sendAReport()
  {
    // A line known in advance, looked for below in the logContent of the report.
    _app->appState().core().log().add(QStringLiteral("[STDOUT] story line"));
    clickMenu(QStringLiteral("log"));
    QTRY_COMPARE(_app->navigator().currentRoute(), QStringLiteral("/vpnLog"));
    click(find(QStringLiteral("reportButton")));
    QTRY_VERIFY(qobject_cast<ReportDialog *>(_app->overlay().topLayer()));
    auto *report = qobject_cast<ReportDialog *>(_app->overlay().topLayer());
    click(report->chips().first());
    click(report->findChild<QPushButton *>(QStringLiteral("okButton")));
    QTRY_COMPARE(_sim->reports().size(), 1);
    QVERIFY(QString::fromStdString(_sim->reports().first().value("logContent", "")).contains(QStringLiteral("story line")));
  }

  void switchTheLanguage()
  {
    clickMenu(QStringLiteral("setting"));
    QTRY_COMPARE(_app->navigator().currentRoute(), QStringLiteral("/setting"));
    click(page<SettingPage>()->languageRow());
    QTRY_VERIFY(find<QPushButton>(QStringLiteral("sheetAction")));
    // The sheet's actions share one objectName, so the language is picked by its text.
    QPushButton *chinese = nullptr;
    for (QPushButton *action : _app->findChildren<QPushButton *>(QStringLiteral("sheetAction")))
      if (action->isVisible() && action->text() == Texts::current().langChinese()) chinese = action;
    QVERIFY(chinese);
    click(chinese);
    QTRY_COMPARE(_app->windowTitle(), QStringLiteral("维卡VPN"));
    // Looked up anew rather than kept in a variable, since the language change may rebuild the
    // page.
    QTRY_VERIFY(page<SettingPage>());
    QCOMPARE(page<SettingPage>()->languageValue(), Texts::current().langChinese());
  }

  // The tray's Quit while connected: the core stops, the profile is written, credentials sealed.
  void quit()
  {
    QCOMPARE(node()->coreStatus(), CoreStatus::connected);
    // Noted while the core runs; after the quit there would be no child left to take the process
    // id from.
    const QList<qint64> running = cores(QCoreApplication::applicationPid());
    QCOMPARE(running.size(), 1);
    _app->appState().quit();
    QTRY_VERIFY_WITH_TIMEOUT(!alive(running.first()), 10000);
    QTRY_COMPARE(node()->coreStatus(), CoreStatus::disconnected); // set once the stop has seen the end
    QFile profile(_home->home().preferencesPath());
    QVERIFY(profile.open(QIODevice::ReadOnly));
    // Read from the disk after quit(), so the checks are on what was written. Neither the password
    // typed last nor the token held in memory may appear there as plain text.
    const QByteArray stored = profile.readAll();
    QVERIFY(!stored.contains("story-pass-2"));
    QVERIFY(!stored.contains(Profile::data().account.token->toUtf8()));
  }
};

// QTEST_MAIN supplies main() with a QApplication. The .moc include below is needed because a
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestStory)
#include "test_story.moc"
