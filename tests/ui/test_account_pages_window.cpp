#include <QtTest>
#include <QtWidgets>

#include "browser_stand_in.h"
#include "common/detached_task.h"
#include "control/user_logic.h"
#include "control/vip_logic.h"
#include "data/http_api.h"
#include "l10n/texts.h"
#include "page/account_flows.h"
#include "page/account_page.h"
#include "page/credentials_page.h"
#include "page/modify_page.h"
#include "page/pay_page.h"
#include "page/vip_page.h"
#include "page_fixtures.h"
#include "root/main_window.h"
#include "service_simulator.h"
#include "simulator_home.h"
#include "state/prefs_store.h"
#include "state/profile.h"
#include "test_support.h"
#include "ui/frame/navigator.h"
#include "ui/frame/window_frame.h"
#include "ui/kit/filled_button.h"
#include "ui/kit/input_field.h"
#include "ui/kit/ui_log.h"
#include "ui/overlay/app_dialog.h"
#include "ui/overlay/overlay_host.h"
#include "ui/overlay/toast_queue.h"
#include "window_test.h"

#include <nlohmann/json.hpp>

using namespace std::chrono_literals;

// The sign-in, sign-up, change-password, account, plans and pay pages in the window against the
// simulator: what the service answers them and what the controllers show of it.
class TestAccountPagesWindow : public WindowTest
{
  Q_OBJECT

public:
  TestAccountPagesWindow() : WindowTest(Scope::test, 15000) {}

private:
  // Texts of the toasts in the order shown, from the connection made in openAt(). Tests compare
  // its size or last entry, so it must start empty.
  QStringList _toasts;
  BrowserStandIn _browser;

  // Starts the window and waits for home before pushing the route, so the route lies on top of
  // "/home" in the history. An empty route stays at home. Toasts are recorded from here on, not
  // those shown while starting.
  MainWindow &openAt(const QString &route)
  {
    _app = startWindow(QStringLiteral("machine-account"));
    MainWindow &app = waitForHome(*_app);
    connect(app.overlay().toasts(), &ToastQueue::shown, this, [this](const QString &text) { _toasts << text; });
    if (!route.isEmpty()) app.navigator().push(route);
    return app;
  }

  // The navigator holds each page inside a WindowFrame, so the cast goes through the frame. Gives
  // null when the page on top is of another type. Ask again after each navigation, as the pointer
  // belongs to the page that was on top then.
  template<class T> T *page()
  {
    auto *frame = qobject_cast<WindowFrame *>(_app->navigator().currentPage());
    return frame ? qobject_cast<T *>(frame->page()) : nullptr;
  }

  // Null when nothing, or something other than a dialog, is on top, so it serves to wait both for
  // a dialog to open and for it to close.
  AppDialog *alertDialog() { return qobject_cast<AppDialog *>(_app->overlay().topLayer()); }

  // Sends real key events instead of calling setText(), so the field's own handling of typing
  // runs. What was there before is cleared first.
  static void type(InputField *field, const QString &text)
  {
    field->lineEdit()->setFocus();
    field->lineEdit()->clear();
    QTest::keyClicks(field->lineEdit(), text);
  }

  // The labels of that name that the page shows, once its rebuild has settled (new widgets are
  // shown and old ones deleted by posted events).
  static QStringList labelsNamed(QWidget *root, const QString &name)
  {
    QCoreApplication::sendPostedEvents();
    // Deferred deletes are asked for by type, as a plain sendPostedEvents() can leave them waiting
    // for the event loop. Without this, labels from before the rebuild would be counted with the
    // new ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList texts;
    // isVisibleTo(root) looks only at hidden widgets between the label and root, so the result
    // does not depend on the window itself being on screen.
    for (QLabel *label : root->findChildren<QLabel *>(name))
      if (label->isVisibleTo(root)) texts << label->text();
    return texts;
  }

  // The last body the simulator received on path, as JSON.
  Json lastBody(const QString &path) const
  {
    const QList<ServiceSimulator::Request> requests = _sim->requests();
    // Walks from the newest request backwards, so earlier requests on the same path do not matter.
    // With none at all the result is a null Json.
    for (auto it = requests.crbegin(); it != requests.crend(); ++it)
      if (it->path == path) return Json::parse(it->body.toStdString());
    return Json();
  }

  // The service's plans; asked again when a reply was lost to the tests' 1-second limits on a
  // loaded machine (a failed price list is dropped silently, as it should be).
  static bool loadPlans(VipLogic *vip)
  {
    // Waits before asking, since opening the plans page may already have a request under way. Each
    // round waits up to 5 seconds. Only sVipList is looked at, so a caller who wants a fresh
    // answer must empty that list first.
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (QTest::qWaitFor([vip] { return !vip->sVipList().isEmpty(); }, 5000)) return true;
      vip->getPriceList();
    }
    return !vip->sVipList().isEmpty();
  }

  static UserSessionData session(std::optional<qint64> eid, const QString &osType) { return PageFixtures::session(eid, osType); }

  static VipData plan(qint64 id, const QString &title, double price, const QString &note = QString())
  {
    VipData data;
    data.id = id;
    data.title = title;
    data.priceAccount = price;
    data.unit = QStringLiteral("$");
    // An empty note leaves smallDesc unset instead of set to an empty text, which gives the page a
    // plan without a note.
    if (!note.isEmpty()) data.smallDesc = note;
    return data;
  }

private Q_SLOTS:
  void init()
  {
    WindowTest::init();
    _toasts.clear();
    _browser.opened.clear();
  }

  // The sign-in page against the simulator: the controller's toasts for empty fields, one
  // request for two quick presses, and the signed-in account at "/home" with its token sealed.
  void signInThroughThePage()
  {
    MainWindow &app = openAt(QStringLiteral("/signIn"));
    auto *signIn = page<CredentialsPage>();
    QVERIFY(signIn);
    QTRY_VERIFY(signIn->usernameField()->lineEdit()->hasFocus()); // the first field takes the focus
    // The token held before signing in. The account's token must differ from it later, as merely
    // having a token would prove nothing.
    const std::optional<QString> deviceToken = Profile::data().account.token;
    // Counts are compared with this starting value, so requests made while the window started do
    // not disturb them.
    const int logins = _sim->requestCount(QStringLiteral("/v1/user/login"));

    QTest::mouseClick(signIn->submitButton(), Qt::LeftButton);
    QTRY_COMPARE(_toasts, QStringList{QStringLiteral("Username cannot be empty.")});
    type(signIn->usernameField(), QStringLiteral("demo"));
    QTest::mouseClick(signIn->submitButton(), Qt::LeftButton);
    QTRY_COMPARE(_toasts.size(), 2);
    QCOMPARE(_toasts.last(), QStringLiteral("Password cannot be empty."));
    // Both presses with an empty field ended in a toast and sent nothing.
    QCOMPARE(_sim->requestCount(QStringLiteral("/v1/user/login")), logins);

    // Return in the username field moves on to the empty password field.
    QTest::keyClick(signIn->usernameField()->lineEdit(), Qt::Key_Return);
    QVERIFY(signIn->passwordField()->lineEdit()->hasFocus());
    QTest::keyClicks(signIn->passwordField()->lineEdit(), QStringLiteral("demo1234"));
    QCOMPARE(signIn->passwordField()->lineEdit()->echoMode(), QLineEdit::Password);
    // Return in the filled password field submits, and the click below comes before any answer has
    // been waited for. The count must still rise by one only.
    QTest::keyClick(signIn->passwordField()->lineEdit(), Qt::Key_Return);
    QTest::mouseClick(signIn->submitButton(), Qt::LeftButton); // a second press right after
    // The whole history is compared, not just the current route: "/signIn" must be gone, so that
    // going back cannot lead to it.
    QTRY_COMPARE(app.navigator().history(), QStringList{QStringLiteral("/home")});
    QCOMPARE(_sim->requestCount(QStringLiteral("/v1/user/login")), logins + 1);
    const Json body = lastBody(QStringLiteral("/v1/user/login"));
    QCOMPARE(body["loginType"], Json("username"));
    QCOMPARE(body["account"], Json("demo"));
    QCOMPARE(body["password"], Json("demo1234"));
    QTRY_COMPARE(app.appState().userLogic()->userInfo().username.value_or(QString()), QStringLiteral("demo"));
    QVERIFY(Profile::data().account.token && Profile::data().account.token != deviceToken);

    // Preferences are written in the background. Without waiting for the flush, the file read
    // below could be one from before the sign-in.
    PrefsStore::flush().waitForFinished();
    QFile file(_home->home().preferencesPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    // The raw bytes are searched, so neither the token nor the password may stand in the file as
    // plain text under any key.
    QVERIFY(!stored.contains(Profile::data().account.token->toUtf8()));
    QVERIFY(!stored.contains("demo1234"));
  }

  // "Already have an account" goes back; a username of blanks is sent as typed; sign-up ends at home.
  void signUpThroughThePage()
  {
    MainWindow &app = openAt(QStringLiteral("/signIn"));
    QTest::mouseClick(page<CredentialsPage>()->linkButton(), Qt::LeftButton);
    QTRY_COMPARE(app.navigator().currentRoute(), QStringLiteral("/signUp"));
    auto *signUp = page<CredentialsPage>();
    // Both routes show a CredentialsPage, so the type cannot tell them apart and the object name
    // does.
    QCOMPARE(signUp->objectName(), QStringLiteral("signUpPage"));
    QCOMPARE(signUp->submitButton()->text(), QStringLiteral("Create account"));
    QTest::mouseClick(signUp->linkButton(), Qt::LeftButton);
    QTRY_COMPARE(app.navigator().currentRoute(), QStringLiteral("/signIn"));

    QTest::mouseClick(page<CredentialsPage>()->linkButton(), Qt::LeftButton);
    QTRY_COMPARE(app.navigator().currentRoute(), QStringLiteral("/signUp"));
    // Fetched again: the page was opened anew, and the earlier pointer belongs to the one that was
    // left.
    signUp = page<CredentialsPage>();
    const int logins = _sim->requestCount(QStringLiteral("/v1/user/login"));
    type(signUp->usernameField(), QStringLiteral("   "));
    type(signUp->passwordField(), QStringLiteral("secret-1"));
    // Key_Enter is the key on the number pad, a different code from the Key_Return used for
    // signing in. Both have to submit.
    QTest::keyClick(signUp->passwordField()->lineEdit(), Qt::Key_Enter);
    QTRY_COMPARE(app.navigator().history(), QStringList{QStringLiteral("/home")});
    QCOMPARE(_sim->requestCount(QStringLiteral("/v1/user/login")), logins + 1);
    const Json body = lastBody(QStringLiteral("/v1/user/login"));
    QCOMPARE(body["account"], Json("   ")); // blanks are a name to the page: sent as typed
    // Signing up goes to the same path as signing in, and only loginType tells them apart: "reg"
    // here, "username" there.
    QCOMPARE(body["loginType"], Json("reg"));
    QTRY_COMPARE(app.appState().userLogic()->userInfo().username.value_or(QString()), QStringLiteral("   "));
    QVERIFY(app.appState().userLogic()->isSignedIn());
  }

  // The account page of a signed-in account: the membership card, the rows, the password's three
  // states, copying the device number, the devices, the pencil and the change of password.
  void accountPageOfASignedInAccount()
  {
    // The membership ends 40 days from now, in milliseconds: 86400000 * 40 = 3456000000. That is
    // more than 32 bits hold, hence the LL.
    _sim->addAccount(QStringLiteral("carol"), QStringLiteral("carol-pass"), 3, QDateTime::currentMSecsSinceEpoch() + 86400000LL * 40);
    MainWindow &app = openAt(QString());
    UserLogic *user = app.appState().userLogic();
    // Signs in without the page, through the same flow. The task runs detached, so the line below
    // waits for its effect, the user's name.
    runDetached(lcUi, "signing in",
                AccountFlows::submitCredentials(app.appState().ui(), *user, QStringLiteral("carol"), QStringLiteral("carol-pass"), true));
    QTRY_COMPARE(user->userInfo().username.value_or(QString()), QStringLiteral("carol"));
    app.navigator().push(QStringLiteral("/account"));
    auto *account = page<AccountPage>();
    QVERIFY(account);
    QTRY_VERIFY(!user->userSession().list.value_or(QList<UserSessionData>()).isEmpty()); // asked for when shown

    QCOMPARE(account->findChild<QLabel *>(QStringLiteral("accountName"))->text(), QStringLiteral("carol"));
    QCOMPARE(account->findChild<QLabel *>(QStringLiteral("tierPill"))->text(), QStringLiteral("Black Gold"));
    QVERIFY(account->findChild<QLabel *>(QStringLiteral("membershipLine"))->text().startsWith(QStringLiteral("Expires ")));
    // The number is taken from the loaded user, as the simulator hands it out. The page and later
    // the clipboard must show this same text.
    const QString eid = QString::number(*user->userInfo().eid);
    QCOMPARE(account->findChild<QLabel *>(QStringLiteral("deviceIdValue"))->text(), eid);
    QCOMPARE(account->findChild<QLabel *>(QStringLiteral("usernameValue"))->text(), QStringLiteral("carol"));

    // Hidden, shown (the service's password), hidden again.
    auto *password = account->findChild<QLabel *>(QStringLiteral("passwordValue"));
    auto *eye = account->findChild<QToolButton *>(QStringLiteral("eyeButton"));
    QCOMPARE(password->text(), QStringLiteral("••••••••"));
    QTest::mouseClick(eye, Qt::LeftButton);
    // The service's realPassword comes first. The password used to sign in stands in when the
    // service sends none.
    QCOMPARE(password->text(), user->userInfo().realPassword.value_or(QStringLiteral("carol-pass")));
    QTest::mouseClick(eye, Qt::LeftButton);
    QCOMPARE(password->text(), QStringLiteral("••••••••"));

    QTest::mouseClick(account->findChild<QPushButton *>(QStringLiteral("copyButton")), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), eid);
    QTRY_VERIFY(_toasts.contains(QStringLiteral("Copied. You can paste it now.")));

    // One session: this one, with its badge and the grey sign-out.
    QCOMPARE(account->findChild<QLabel *>(QStringLiteral("deviceCount"))->text(), QStringLiteral("Devices 1"));
    QCOMPARE(labelsNamed(account, QStringLiteral("selfBadge")), QStringList{QStringLiteral("This device")});
    QVERIFY(account->findChild<QPushButton *>(QStringLiteral("signOutButton")));
    // The own device can be signed out but not removed, so with a single session there is no
    // remove button at all.
    QVERIFY(!account->findChild<QPushButton *>(QStringLiteral("removeDeviceButton")));

    QTest::mouseClick(account->findChild<QToolButton *>(QStringLiteral("pencilButton")), Qt::LeftButton);
    QTRY_COMPARE(app.navigator().currentRoute(), QStringLiteral("/modify"));
    auto *modify = page<ModifyPage>();
    QTRY_VERIFY(modify->passwordField()->lineEdit()->hasFocus());
    QTest::mouseClick(modify->confirmButton(), Qt::LeftButton);
    QTRY_VERIFY(_toasts.contains(QStringLiteral("Password cannot be empty.")));
    QTest::qWait(600);
    type(modify->passwordField(), QStringLiteral("changed-1"));
    QTest::keyClick(modify->passwordField()->lineEdit(), Qt::Key_Return);
    QTRY_VERIFY(_toasts.contains(QStringLiteral("Saved.")));
    QCOMPARE(app.navigator().currentRoute(), QStringLiteral("/modify")); // stays open
    const Json body = lastBody(QStringLiteral("/v1/user/set_password"));
    // Only the new password was typed. The old one is added from what the client knows of the
    // account.
    QCOMPARE(body["oldPassword"], Json("carol-pass"));
    QCOMPARE(body["password"], Json("changed-1"));
  }

  // Sessions of devices 3, 7 (this one), a phone and one without a number: order, badge,
  // buttons, icons; removing another device asks first; no list means "Devices 1".
  void deviceList()
  {
    MainWindow &app = openAt(QString());
    UserLogic *user = app.appState().userLogic();
    // The number arrives after the start, and the whole list below is built around it.
    QTRY_VERIFY(user->thisDeviceEid().has_value());
    const qint64 self = *user->thisDeviceEid();
    ServiceSimulator::Fault hang;
    hang.kind = ServiceSimulator::Fault::Hang;
    // Opening the account page asks for the sessions. An answer would replace the list set by
    // hand, so the request is left without one.
    _sim->setFault(QStringLiteral("/v1/user/user_session"), hang); // keeps the list below
    UserSessionResp sessions;
    // Deliberately out of order. If this device were 100, the list would read none, 130, 100, 110
    // and must be shown as 100, 110, 130, none.
    sessions.list = QList<UserSessionData>{session(std::nullopt, QStringLiteral("Linux")), session(self + 30, QStringLiteral("iPhone")),
                                           session(self, QStringLiteral("windows")), session(self + 10, QStringLiteral("Android"))};
    user->setUserSession(sessions);
    app.navigator().push(QStringLiteral("/account"));
    auto *account = page<AccountPage>();
    QVERIFY(account);
    QCOMPARE(account->findChild<QLabel *>(QStringLiteral("deviceCount"))->text(), QStringLiteral("Devices 4"));
    // Setting the sessions rebuilds the tiles, so each call settles the rebuild first and then
    // leaves out tiles that are hidden.
    const auto shownTiles = [account] {
      labelsNamed(account, QString()); // settles the rebuild
      QList<QWidget *> tiles;
      for (QWidget *tile : account->findChildren<QWidget *>(QStringLiteral("deviceTile")))
        if (tile->isVisibleTo(account)) tiles << tile;
      return tiles;
    };
    // A loaded machine has taken more than five seconds to lay the tiles out.
    QTRY_COMPARE_WITH_TIMEOUT(shownTiles().size(), 4, 15000);
    QStringList ids;
    QStringList icons;
    // Both lists are filled in the same pass, so entry i of ids and of icons belongs to the same
    // tile.
    for (QWidget *tile : shownTiles()) {
      ids << tile->findChild<QLabel *>(QStringLiteral("deviceIdLine"))->text();
      icons << tile->findChild<QLabel *>(QStringLiteral("deviceSymbol"))->property("icon").toString();
    }
    const auto id = [](qint64 n) { return QStringLiteral("ID: ") + QString::number(n); };
    QCOMPARE(ids, (QStringList{id(self), id(self + 10), id(self + 30), QStringLiteral("ID: -")}));
    QCOMPARE(icons, (QStringList{QStringLiteral("icon_device_windows"), QStringLiteral("icon_device_android"),
                                 QStringLiteral("icon_device_phone"), QStringLiteral("icon_devices")}));
    QCOMPARE(labelsNamed(account, QStringLiteral("selfBadge")).size(), 1);
    // Four tiles less this device's own.
    QCOMPARE(account->findChildren<QPushButton *>(QStringLiteral("removeDeviceButton")).size(), 3);

    QTest::mouseClick(account->findChildren<QPushButton *>(QStringLiteral("removeDeviceButton")).first(), Qt::LeftButton);
    QTRY_VERIFY(alertDialog());
    QTest::mouseClick(alertDialog()->cancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!alertDialog());
    // Cancelling must not reach the service. The click on the button alone only opened the
    // question.
    QCOMPARE(_sim->requestCount(QStringLiteral("/v1/user/kick_device")), 0);

    // No list and an empty list are different answers. Without one the page counts this device
    // alone and hides the list; an empty list is taken at its word and gives "Devices 0".
    sessions.list.reset();
    user->setUserSession(sessions);
    QCOMPARE(account->findChild<QLabel *>(QStringLiteral("deviceCount"))->text(), QStringLiteral("Devices 1"));
    QVERIFY(account->findChild<QWidget *>(QStringLiteral("deviceList"))->isHidden());
    sessions.list = QList<UserSessionData>();
    user->setUserSession(sessions);
    QCOMPARE(account->findChild<QLabel *>(QStringLiteral("deviceCount"))->text(), QStringLiteral("Devices 0"));
    _sim->clearFaults();
  }

  // The plans page: tiers by level, translated titles and notes, prices, an empty tier; a card
  // reaches the pay page with its plan; a payment sends the order and opens its page; paying
  // there extends the membership.
  void plansToPayment()
  {
    MainWindow &app = openAt(QStringLiteral("/vip"));
    VipLogic *vip = app.appState().vipLogic();
    auto *plans = page<VipPage>();
    QVERIFY(plans);
    // The service's answer has to be in before the lists are set by hand, or it could arrive later
    // and overwrite them.
    QVERIFY(loadPlans(vip));

    VipData gold = plan(0, QStringLiteral("1个月"), 19.9, QStringLiteral("折合 USD 0.66 / 天"));
    gold.discount = QStringLiteral("-10%");
    // The bare case: no title, no note, no ribbon and a price without a fraction.
    VipData noNote = plan(0, QString(), 20);
    vip->setVipList({gold, noNote});
    vip->setSVipList({});
    QWidget *goldColumn = plans->findChild<QWidget *>(QStringLiteral("goldColumn"));
    QWidget *blackColumn = plans->findChild<QWidget *>(QStringLiteral("blackGoldColumn"));
    QCOMPARE(labelsNamed(goldColumn, QStringLiteral("planTitle")), (QStringList{QStringLiteral("1 Month"), QString()}));
    // A price with a fraction gets two decimals, 19.9 becoming 19.90, while a whole one gets none,
    // 20 staying 20.
    QCOMPARE(labelsNamed(goldColumn, QStringLiteral("planPrice")), (QStringList{QStringLiteral("19.90"), QStringLiteral("20")}));
    // One label for two plans: a missing note makes no label, whereas the missing title above
    // still made an empty one.
    QCOMPARE(labelsNamed(goldColumn, QStringLiteral("planNote")), QStringList{QStringLiteral("≈ USD 0.66/day")});
    QCOMPARE(labelsNamed(goldColumn, QStringLiteral("planRibbon")), QStringList{QStringLiteral("-10%")});
    QCOMPARE(labelsNamed(blackColumn, QStringLiteral("noPlans")), QStringList{QStringLiteral("No plans available")});

    // The service's own list again, then its first Black Gold plan.
    vip->setSVipList({});
    // The Black Gold list was emptied just before, so loadPlans() cannot return on old entries and
    // has to wait for this answer.
    vip->getPriceList();
    QVERIFY(loadPlans(vip));
    QTRY_VERIFY(!labelsNamed(blackColumn, QStringLiteral("planTitle")).isEmpty());
    // A copy, so that it stays valid if the list is loaded again while the pay page is open.
    const VipData chosen = vip->sVipList().first();
    auto *card = blackColumn->findChildren<PlanCard *>().first();
    QCOMPARE(card->plan(), chosen);
    QTest::mouseClick(card, Qt::LeftButton);
    QTRY_COMPARE(app.navigator().currentRoute(), QStringLiteral("/pay"));
    auto *pay = page<PayPage>();
    QCOMPARE(pay->findChild<QLabel *>(QStringLiteral("planPrice"))->text(), VipLogic::_formatPrice(chosen.priceAccount));
    QCOMPARE(pay->findChild<QLabel *>(QStringLiteral("planNote"))->text(), chosen.smallDesc.value_or(QString())); // untranslated

    // Taken before paying, as the proof at the end is that the expiry moved past this value.
    const qint64 expiresBefore = app.appState().userLogic()->userInfo().expireTime.value_or(0);
    QTest::mouseClick(pay->alipayButton(), Qt::LeftButton);
    QTRY_COMPARE(_browser.opened.size(), 1);
    const Json order = lastBody(QStringLiteral("/v2/order/create/epay"));
    // The body is compared as text, which fixes the order of the keys and the empty fields as well
    // as the values.
    QCOMPARE(
        QString::fromStdString(order.dump()),
        QStringLiteral("{\"payFrom\":\"\",\"payType\":\"alipay\",\"userId\":%1,\"returnUrl\":\"\",\"priceId\":%2,\"device\":\"mobile\"}")
            .arg(*app.appState().userLogic()->userInfo().id)
            .arg(*chosen.id));
    // The dialog opens along with the browser and lies over the pay page, so it is closed before
    // the page is used again.
    QTRY_VERIFY(alertDialog());
    QCOMPARE(alertDialog()->okButton()->text(), QStringLiteral("OK"));
    QTest::mouseClick(alertDialog()->okButton(), Qt::LeftButton);

    // The browser's part: the simulator's payment page and its "Pay now" link.
    QCOMPARE(_browser.opened.first().toString(QUrl::RemovePath), _sim->pagesUrl());
    QNetworkAccessManager net;
    // Requests what the "Pay now" link leads to, the opened address with "/complete" added. It
    // goes past the client, which learns nothing from it directly.
    QNetworkReply *reply = net.get(QNetworkRequest(QUrl(_browser.opened.first().toString() + QStringLiteral("/complete"))));
    QTRY_VERIFY(reply->isFinished());
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    reply->deleteLater();
    // Back from the browser: the window is active again and the user is loaded again.
    QCOMPARE(app.appState().userLogic()->userInfo().expireTime.value_or(0), expiresBefore);
    // Up to here the client still holds the old expiry. Becoming active is what makes it load the
    // user again, and the window must first lose that state for the change to happen.
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(&app);
    QTRY_VERIFY(app.appState().userLogic()->userInfo().expireTime.value_or(0) > expiresBefore);

    // The same page can order again. The expected count is 2 because the first link is still in
    // the list, and lastBody() now finds the second order.
    QTest::mouseClick(pay->wechatPayButton(), Qt::LeftButton);
    QTRY_COMPARE(_browser.opened.size(), 2);
    QCOMPARE(lastBody(QStringLiteral("/v2/order/create/epay"))["payType"], Json("wxpay"));
  }

  // Opened by its route alone, the pay page has no plan: it shows a general title and hides the
  // price, yet its pay buttons still send an order.
  void payPageWithoutAPlan()
  {
    openAt(QStringLiteral("/pay"));
    auto *pay = page<PayPage>();
    QVERIFY(pay);
    QCOMPARE(pay->findChild<QLabel *>(QStringLiteral("planTitle"))->text(), QStringLiteral("Purchase notes"));
    QVERIFY(pay->findChild<QLabel *>(QStringLiteral("planPrice"))->isHidden());
    const int orders = _sim->requestCount(QStringLiteral("/v2/order/create/epay"));
    QTest::mouseClick(pay->alipayButton(), Qt::LeftButton);
    QTRY_COMPARE(_sim->requestCount(QStringLiteral("/v2/order/create/epay")), orders + 1);
    // Json gives null for a key that is not there, so this holds both for a priceId sent as null
    // and for one left out.
    QVERIFY(lastBody(QStringLiteral("/v2/order/create/epay"))["priceId"].is_null());
  }
};

QTEST_MAIN(TestAccountPagesWindow)
#include "test_account_pages_window.moc"
