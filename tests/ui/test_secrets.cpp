/*
 * Runs one signed-in, connected session against the simulator and then searches what it left
 * behind for credentials. Device and user secrets are collected from the profile as the session
 * goes, and the line's secrets from the core's configuration file, which is checked for its
 * permissions but not searched. The message handler has to be in place before the window starts,
 * or start-up output would escape the search. The stored profile is read last, after the
 * disconnect and a flush, so that it holds the final state.
 */
#include <QtTest>
#include <QtWidgets>

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include "common/detached_task.h"
#include "control/node_logic.h"
#include "control/user_logic.h"
#include "core/core_log_buffer.h"
#include "core/native_util.h"
#include "core/process_manager.h"
#include "data/http_api.h"
#include "page/account_flows.h"
#include "page/report_dialog.h"
#include "root/main_window.h"
#include "service_simulator.h"
#include "simulator_home.h"
#include "state/prefs_store.h"
#include "state/profile.h"
#include "test_support.h"
#include "ui/frame/navigator.h"
#include "ui/kit/ui_log.h"
#include "ui/overlay/overlay_host.h"
#include "window_test.h"

namespace {

QStringList g_output;
// Set when keep() is installed and put back by the scope guard. keep() does not pass messages on
// to it, so nothing is printed through it while the test runs.
QtMessageHandler g_previous = nullptr;

// Every message of the client's side; the simulator's server (in this process only for the
// test) logs what it receives, and is left out.
void keep(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
  Q_UNUSED(type);
  // The category pointer can be null, and a null would break the prefix tests below. "default" is
  // Qt's own name for the category of plain qDebug() calls.
  const QLatin1String category(context.category ? context.category : "default");
  // A prefix match, so subcategories of the two are dropped as well. Server-side lines may quote a
  // request with its password and would count as a leak of the client.
  if (category.startsWith(QLatin1String("qt.httpserver")) || category.startsWith(QLatin1String("velka.sim"))) return;
  // The category is kept in front of the text because the test later looks for "velka.http" to
  // prove that debug output was really captured.
  g_output << category + QLatin1String(": ") + message;
}

} // namespace

// Where credentials could leak: the stored profile, the core's configuration file, the debug
// output with every logging category on, and the uploaded report. A signed-in, connected client
// that has sent a report is scanned for the token, both passwords and the line's credentials.
class TestSecrets : public WindowTest
{
  Q_OBJECT

public:
  TestSecrets() : WindowTest(Scope::suite) {}

private Q_SLOTS:
  void noSecretInTheClear()
  {
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    g_previous = qInstallMessageHandler(keep);
    // A failed QVERIFY or QCOMPARE returns from the function at once; the guard puts the handler
    // and the filter rules back on that path too.
    const auto restore = qScopeGuard([] {
      qInstallMessageHandler(g_previous);
      QLoggingCategory::setFilterRules(QString());
    });

    _app = startWindow(QStringLiteral("machine-secrets"));
    waitForHome(*_app);
    // Taken before signing in, because the sign-in below replaces the account data. They are
    // searched for as well as the user's own token.
    const QString devicePassword = Profile::data().account.password;
    const QString deviceToken = Profile::data().account.token.value_or(QString());
    // An empty secret would be found at position 0 of whatever text is searched, so the scan would
    // report a leak that is not there.
    QVERIFY(!devicePassword.isEmpty() && !deviceToken.isEmpty());
    UserLogic *user = _app->appState().userLogic();
    // The sign-in runs detached and is not awaited here; the user name turning into "demo" is the
    // sign that it finished, and only then is the new token read.
    runDetached(lcUi, "signing in",
                AccountFlows::submitCredentials(_app->appState().ui(), *user, QStringLiteral("demo"), QStringLiteral("demo1234"), true));
    QTRY_COMPARE(user->userInfo().username.value_or(QString()), QStringLiteral("demo"));
    const QString token = Profile::data().account.token.value_or(QString());

    NodeLogic *node = _app->appState().nodeLogic();
    node->start();
    QTRY_COMPARE_WITH_TIMEOUT(node->coreStatus(), CoreStatus::connected, 15000);

    // The core's configuration: the user's alone, and the line's credentials read from it.
    const QString configPath = NativeUtil::configPath();
    struct stat info = {};
    QCOMPARE(::stat(QFile::encodeName(configPath).constData(), &info), 0);
    // The mask drops the file type bits: a regular file with mode 0100600 gives 0600 and passes,
    // one with 0100644 gives 0644 and fails.
    QCOMPARE(info.st_mode & 0777, mode_t(0600));
    QFile config(configPath);
    QVERIFY(config.open(QIODevice::ReadOnly));
    const Json core = Json::parse(config.readAll().toStdString());
    QStringList lineSecrets;
    // Entries differ in which key they carry, and operator[] on a const JSON object must not be
    // given a missing key, hence the contains() test first.
    for (const Json &outbound : core["outbounds"])
      for (const char *key : {"password", "uuid"})
        if (outbound.contains(key)) lineSecrets << QString::fromStdString(outbound[key].get<std::string>());
    if (core.contains("experimental")) lineSecrets << QString::fromStdString(core["experimental"]["clash_api"].value("secret", ""));
    // The "secret" default is an empty string, which would match everywhere. At least one real
    // value has to remain, or the line's credentials would go unchecked.
    lineSecrets.removeAll(QString());
    QVERIFY(!lineSecrets.isEmpty());

    _app->appState().core().log().add(QStringLiteral("[STDOUT] a line before the report"));
    // The number before sending, so that the later comparison holds whatever the simulator has
    // already received.
    const int reports = _sim->reports().size();
    _app->navigator().push(QStringLiteral("/vpnLog"));
    QTRY_VERIFY(_app->findChild<QPushButton *>(QStringLiteral("reportButton")));
    QTest::mouseClick(_app->findChild<QPushButton *>(QStringLiteral("reportButton")), Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<ReportDialog *>(_app->overlay().topLayer()));
    auto *report = qobject_cast<ReportDialog *>(_app->overlay().topLayer());
    QTest::mouseClick(report->chips().first(), Qt::LeftButton);
    QTest::mouseClick(report->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
    QTRY_COMPARE(_sim->reports().size(), reports + 1);
    const QString uploaded = QString::fromStdString(_sim->reports().last().dump());

    node->stop();
    QTRY_COMPARE_WITH_TIMEOUT(node->coreStatus(), CoreStatus::disconnected, 10000);
    // Waits until pending writes are done; without it the file could still lack the latest values
    // and the search would prove little.
    PrefsStore::flush().waitForFinished();
    QFile profileFile(_home->home().preferencesPath());
    QVERIFY(profileFile.open(QIODevice::ReadOnly));
    const QString profile = QString::fromUtf8(profileFile.readAll());

    const QString debugOutput = g_output.join(QLatin1Char('\n'));
    QVERIFY(debugOutput.contains(QStringLiteral("velka.http"))); // every category was on
    const QStringList secrets = QStringList{devicePassword, deviceToken, token, QStringLiteral("demo1234")} + lineSecrets;
    const QList<std::pair<const char *, const QString *>> places{
        {"the profile", &profile}, {"the debug output", &debugOutput}, {"the uploaded report", &uploaded}};
    for (const auto &[where, text] : places) {
      for (const QString &secret : secrets) {
        // -1 when absent. For a hit at 500 of an 8-character secret the excerpt is 168 characters
        // from 380: 120 before, the secret, 40 after. For a hit at 50 the start is held at 0.
        const qsizetype at = text->indexOf(secret);
        // Where it stands, with the secret itself masked.
        const QString context = at < 0 ? QString()
                                       : QString(text->mid(std::max<qsizetype>(0, at - 120), 120 + secret.size() + 40))
                                             .replace(secret, QStringLiteral("<secret>"));
        QVERIFY2(at < 0, qPrintable(QStringLiteral("%1 holds a secret: %2").arg(QLatin1String(where), context)));
      }
    }
  }
};

QTEST_MAIN(TestSecrets)
#include "test_secrets.moc"
