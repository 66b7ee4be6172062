#include "controller_fixture.h"

// The account controller: the device account, sign-in, sign-up, sign-out, deletion, the
// service's refusals, renewed sessions, devices and the expiry dialog.
class TestUserLogic : public ControllerFixture
{
  Q_OBJECT

private Q_SLOTS:
  void firstStartGetsADeviceAccount()
  {
    start(QStringLiteral("machine-first"));
    const Json login = lastBody(QStringLiteral("/v1/user/login"));
    QCOMPARE(keysOf(login), QStringList({"loginType", "account", "device", "referrer"}));
    QCOMPARE(login["loginType"], Json("anonymous"));
    QCOMPARE(login["account"], Json("machine-first"));
    QCOMPARE(login["referrer"], Json("windows"));
    QCOMPARE(login["device"]["osType"], Json("Windows"));
    QCOMPARE(login["device"]["simCode"], Json("46001"));
    QCOMPARE(_sim->requestCount(QStringLiteral("/v1/user/login")), 1);
    QVERIFY(_sim->requestCount(QStringLiteral("/v1/user")) >= 1);
    QVERIFY(!Profile::data().account.password.isEmpty()); // the device account's password

    // The token and password land in the saved profile, sealed.
    PrefsStore::flush().waitForFinished();
    QFile file(_home->home().preferencesPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(!text.contains(Profile::data().account.token->toUtf8()));
    QVERIFY(!text.contains(Profile::data().account.password.toUtf8()));
  }

  void deviceDescription_data()
  {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("country"); // empty: absent
    QTest::newRow("plain") << "en_US"
                           << "en"
                           << "US";
    QTest::newRow("deprecated codes") << "iw_DD"
                                      << "he"
                                      << "DE";
    QTest::newRow("three-letter language") << "aam"
                                           << "aas"
                                           << "";
    QTest::newRow("script, no country") << "zh-Hans"
                                        << "zh"
                                        << "";
  }

  void deviceDescription()
  {
    QFETCH(QString, locale);
    QFETCH(QString, language);
    QFETCH(QString, country);
    DeviceResp device;
    device.uuid = QStringLiteral("kept");
    UserLogic::describeDevice(device, {QStringLiteral("pc"), QStringLiteral("Windows 10"), QString(), QStringLiteral("new")}, locale);
    QCOMPARE(device.language, std::optional<QString>(language));
    QCOMPARE(device.deviceCountry, country.isEmpty() ? std::nullopt : std::optional<QString>(country));
    QCOMPARE(device.uuid, std::optional<QString>(QStringLiteral("kept"))); // a stored identifier is never replaced
    QCOMPARE(device.osVersion, std::optional<QString>(QString()));
    QCOMPARE(device.flavor, std::optional<QString>(QStringLiteral("windows")));
  }

  void signInAndOut()
  {
    start();
    submitForm(QString(), QStringLiteral("x"), true);
    submitForm(QStringLiteral("gold"), QString(), true);
    QCOMPARE(ui().toasts, QStringList({Texts::current().usernameRequired(), Texts::current().passwordRequired()}));

    submitForm(QStringLiteral("gold"), QStringLiteral("wrong"), true);
    QTRY_COMPARE(ui().toasts.size(), 3); // the service's message
    QCOMPARE(ui().loadingDismissed, 1);

    _nowMs += 550; // past the double-submit guard
    submitForm(QStringLiteral("gold"), QStringLiteral("gold1234"), true);
    _nowMs += 499;
    submitForm(QStringLiteral("gold"), QStringLiteral("gold1234"), true); // within 500 ms: ignored
    QTRY_COMPARE(ui().routes.value(0), QStringLiteral("reset /home"));
    QTRY_COMPARE(_context->user->userInfo().level, 2);
    QCOMPARE(Profile::data().account.password, QStringLiteral("gold1234"));
    QTRY_VERIFY(_context->user->userSession().list.has_value());
    int signIns = 0;
    for (const auto &r : _sim->requests())
      signIns += r.path == QLatin1String("/v1/user/login") && r.body.contains("\"username\"");
    QCOMPARE(signIns, 2);

    signOut();
    QTRY_COMPARE(ui().routes.size(), 2);
    QCOMPARE(lastBody(QStringLiteral("/v1/user/login"))["referrer"], Json("online"));
    QTRY_COMPARE(_context->user->userInfo().level, 1);
    QCOMPARE(Profile::data().account.password, QStringLiteral("gold1234")); // left as it was
  }

  // Sign-up makes a named account and signs in to it; deletion asks first, then ends that
  // account at the service and continues with the device's own account.
  void signUpThenDeleteTheAccount()
  {
    start();
    submitForm(QStringLiteral("newbie"), QStringLiteral("pw-new-1"), false);
    QTRY_COMPARE(ui().routes, QStringList{QStringLiteral("reset /home")});
    const Json signUp = lastBody(QStringLiteral("/v1/user/login"));
    QCOMPARE(keysOf(signUp), QStringList({"loginType", "account", "password", "device", "referrer"}));
    QCOMPARE(signUp["loginType"], Json("reg"));
    QCOMPARE(signUp["account"], Json("newbie"));
    QCOMPARE(signUp["referrer"], Json("windows"));
    QTRY_COMPARE(_context->user->userInfo().username, std::optional<QString>(QStringLiteral("newbie")));
    QCOMPARE(_context->user->userInfo().status, std::optional<qint64>(1));
    QCOMPARE(Profile::data().account.password, QStringLiteral("pw-new-1"));
    QTRY_VERIFY(_context->user->userSession().list.has_value());
    const std::optional<QString> namedToken = Profile::data().account.token;

    ui().alertAnswers << false; // then OK
    await(deleteAccount());
    QCOMPARE(ui().alerts.size(), 1);
    QCOMPARE(ui().alerts.first().title, Texts::current().tips());
    QCOMPARE(ui().alerts.first().content, Texts::current().deleteAccountTIps());
    QCOMPARE(ui().alerts.first().okText, Texts::current().confirm());
    QCOMPARE(ui().alerts.first().cancelText, Texts::current().cancel());
    QVERIFY(ui().alerts.first().destructive);                                       // it opens on Cancel
    QCOMPARE(lastBody(QStringLiteral("/v1/user/login"))["loginType"], Json("reg")); // cancelled: nothing sent
    QCOMPARE(ui().loadingShown, 1);

    await(deleteAccount());
    const Json deletion = lastBody(QStringLiteral("/v1/user/login"));
    QCOMPARE(keysOf(deletion), QStringList({"loginType", "account", "device", "referrer"}));
    QCOMPARE(deletion["loginType"], Json("delete"));
    QCOMPARE(deletion["account"], Json("machine-A"));
    QCOMPARE(deletion["referrer"], Json("windows"));
    QCOMPARE(ui().routes, QStringList({QStringLiteral("reset /home"), QStringLiteral("reset /home")}));
    QVERIFY(Profile::data().account.token && Profile::data().account.token != namedToken);
    QTRY_COMPARE(_context->user->userInfo().status, std::optional<qint64>(0)); // the device's own account again
    QCOMPARE(ui().loadingDismissed, ui().loadingShown);

    // The account is gone at the service: signing in to it is refused. The guard is the sign-up
    // form's, not the sign-in's: no time needs to pass.
    submitForm(QStringLiteral("newbie"), QStringLiteral("pw-new-1"), true);
    QTRY_COMPARE(ui().toasts, QStringList{QStringLiteral("wrong username or password")});
  }

  void serviceFailures_data()
  {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("fault");     // a ServiceSimulator::Fault::Kind on "/v1/user/login"; -1: none
    QTest::addColumn<QString>("toast"); // empty: none
    QTest::newRow("sign-in refused") << "sign-in" << -1 << "wrong username or password";
    QTest::newRow("sign-up refused") << "sign-up" << -1 << "the username \"gold\" is taken";
    QTest::newRow("password change refused") << "password" << -1 << "the old password is wrong";
    QTest::newRow("sign-in, code -1") << "sign-in" << int(ServiceSimulator::Fault::CodeMinus1) << "";
    QTest::newRow("sign-out, code -1") << "sign-out" << int(ServiceSimulator::Fault::CodeMinus1) << "";
    QTest::newRow("deletion, HTTP 404") << "deletion" << int(ServiceSimulator::Fault::Status) << "";
  }

  // The service failure handler of the account operations: the loading indicator goes, the
  // service's message is shown unless its code is -1, other failures show nothing more, and
  // the token and password stay as they were.
  void serviceFailures()
  {
    QFETCH(QString, operation);
    QFETCH(int, fault);
    QFETCH(QString, toast);
    start();
    if (fault >= 0) {
      ServiceSimulator::Fault f;
      f.kind = ServiceSimulator::Fault::Kind(fault);
      f.status = 404;
      _sim->setFault(QStringLiteral("/v1/user/login"), f);
    }
    if (operation == QLatin1String("password")) Profile::data().account.password = QStringLiteral("not-the-old-one");
    const std::optional<QString> token = Profile::data().account.token;
    const QString password = Profile::data().account.password;

    if (operation == QLatin1String("sign-in"))
      submitForm(QStringLiteral("gold"), QStringLiteral("wrong"), true);
    else if (operation == QLatin1String("sign-up"))
      submitForm(QStringLiteral("gold"), QStringLiteral("gold5678"), false);
    else if (operation == QLatin1String("sign-out"))
      signOut();
    else if (operation == QLatin1String("deletion"))
      deleteAccount();
    else
      changePassword(QStringLiteral("new-pass"));

    QTRY_COMPARE(ui().loadingDismissed, 1);
    QCOMPARE(ui().loadingShown, 1);
    QCOMPARE(ui().toasts, toast.isEmpty() ? QStringList() : QStringList{toast});
    QVERIFY(ui().routes.isEmpty());
    QCOMPARE(Profile::data().account.token, token);
    QCOMPARE(Profile::data().account.password, password);
  }

  // A service that rejects every session it hands out is asked for new ones at a falling pace,
  // not in a loop; once it takes one again, the user loads.
  void rejectedSessionsAreRenewedAtAFallingPace()
  {
    UserLogic::Environment env = environment(QStringLiteral("machine-A"));
    env.renewalPause = 40ms;
    ServiceSimulator::Fault rejected;
    rejected.kind = ServiceSimulator::Fault::Code401;
    _sim->setFault(QStringLiteral("/v1/user"), rejected);
    _context->user = new UserLogic(api(), Profile::holder().account(), env);
    _context->user->startLoading();
    wire();
    QTest::qWait(1000);
    // The first login, one at once after the first rejection, then after 40, 80, 160, 320 and
    // 640 ms: no more than seven within the second (a loop makes hundreds).
    const int logins = _sim->requestCount(QStringLiteral("/v1/user/login"));
    QVERIFY2(logins >= 4 && logins <= 7, qPrintable(QString::number(logins)));
    _sim->clearFaults();
    QTRY_VERIFY_WITH_TIMEOUT(_context->user->userInfo().id.has_value(), 5000);
  }

  void refusalWithCodeMinusOneShowsNothing()
  {
    start();
    ServiceSimulator::Fault silent;
    silent.kind = ServiceSimulator::Fault::CodeMinus1;
    _sim->setFault(QStringLiteral("/v1/user/set_password"), silent);
    changePassword(QStringLiteral("new-pass"));
    QTRY_COMPARE(ui().loadingDismissed, 1);
    QVERIFY(ui().toasts.isEmpty());
    _sim->clearFaults();

    const QString old = Profile::data().account.password;
    QVERIFY(_context->user->userInfo().realPassword.has_value()); // the device account's, from the service
    changePassword(QStringLiteral("new-pass"));
    QTRY_COMPARE(ui().toasts, QStringList{Texts::current().setSuccess()});
    QCOMPARE(lastBody(QStringLiteral("/v1/user/set_password"))["oldPassword"], Json(old.toStdString()));
    QCOMPARE(Profile::data().account.password, QStringLiteral("new-pass"));
    QCOMPARE(_context->user->knownPassword(), QStringLiteral("new-pass")); // what the account page reveals
    // Saved at once: the stored profile, read back, holds the new password.
    Profile::data().account.password = QStringLiteral("not saved");
    await(Profile::init());
    QCOMPARE(Profile::data().account.password, QStringLiteral("new-pass"));
    QCOMPARE(Profile::data().account.userInfo.realPassword, std::optional<QString>(QStringLiteral("new-pass")));
  }

  void removingDevices()
  {
    _sim->addAccount(QStringLiteral("shared"), QStringLiteral("pw123456"), 2, QDateTime::currentMSecsSinceEpoch() + 86400000);
    // Another device signs in to the account first.
    {
      Json body = Json::object({{"loginType", "username"},
                                {"account", "shared"},
                                {"password", "pw123456"},
                                {"device", Json::object({{"uuid", "machine-B"}})},
                                {"referrer", "windows"}});
      Profile::data().account.userDevice.uuid = QStringLiteral("machine-B");
      await(api().post<LoginResp>(QStringLiteral("/v1/user/login"), body));
      Profile::data().account.userDevice = DeviceResp();
    }
    start(QStringLiteral("machine-A"));
    submitForm(QStringLiteral("shared"), QStringLiteral("pw123456"), true);
    QTRY_VERIFY(_context->user->userSession().list && _context->user->userSession().list->size() == 2);
    QTRY_VERIFY(_context->user->userInfo().eid.has_value());

    const auto list = *_context->user->userSession().list;
    const auto mine =
        std::find_if(list.begin(), list.end(), [&](const auto &s) { return s.device->eid == _context->user->userInfo().eid; });
    const auto other =
        std::find_if(list.begin(), list.end(), [&](const auto &s) { return s.device->eid != _context->user->userInfo().eid; });
    QVERIFY(mine != list.end() && other != list.end());

    // This device while another is signed in: the notice, and nothing is sent.
    const int loginsBefore = _sim->requestCount(QStringLiteral("/v1/user/login"));
    endSession(*mine);
    QTRY_COMPARE(ui().alerts.size(), 2);
    QCOMPARE(ui().alerts.at(1).content, Texts::current().otherDeviceMsg());
    QVERIFY(ui().alerts.at(0).content.startsWith(QStringLiteral("ID\n")));
    QVERIFY(ui().alerts.at(0).content.contains(QStringLiteral("\n\n系统型号\n")));
    QCOMPARE(_sim->requestCount(QStringLiteral("/v1/user/login")), loginsBefore);

    // Another device: removed by its eid, then the user and sessions reload.
    endSession(*other);
    QTRY_COMPARE(_sim->requestCount(QStringLiteral("/v1/user/kick_device")), 1);
    QCOMPARE(lastBody(QStringLiteral("/v1/user/kick_device")), Json::object({{"eid", *other->device->eid}}));
    QTRY_VERIFY(_context->user->userSession().list->size() == 1);

    // Now only this device: signing it out sends the logout.
    endSession(_context->user->userSession().list->first());
    QTRY_COMPARE(lastBody(QStringLiteral("/v1/user/login"))["loginType"], Json("logout"));
  }

  // A session without a device number is never this device, even when this device has none
  // either: pressing its red "Remove device" asks to remove it, never to sign out.
  void aSessionWithoutADeviceNumberIsAnotherDevice()
  {
    start();
    Profile::data().account.userInfo.eid = std::nullopt;
    UserSessionData session;
    session.device = DeviceResp();
    QVERIFY(!_context->user->isThisDevice(session));
    ui().alertAnswers << false;
    endSession(session);
    QTRY_COMPARE(ui().alerts.size(), 1);
    QCOMPARE(ui().alerts.first().title, Texts::current().kickOut());
    QCOMPARE(_sim->requestCount(QStringLiteral("/v1/user/kick_device")), 0); // cancelled
  }

  void expiryDialogLeadsToPlans()
  {
    ui().alertAnswers << false << true;
    _context->user = new UserLogic(api(), Profile::holder().account(), environment(QStringLiteral("m")));
    _context->user->startLoading();
    wire();
    offerRenewal();
    offerRenewal();
    QTRY_COMPARE(ui().alerts.size(), 2);
    QCOMPARE(ui().alerts.first().title, Texts::current().expireTitle());
    QCOMPARE(ui().routes, QStringList{QStringLiteral("push /vip")});
  }
};

QTEST_GUILESS_MAIN(TestUserLogic)
#include "test_user_logic.moc"
