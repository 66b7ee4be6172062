/*
 * Runs the built velka program as a child process and judges it from outside: by exit code,
 * output, process state and the lock file it holds. initTestCase first prepares _env, whose
 * profile folders lie in a temporary directory, and the launches that follow use it or a copy. The
 * last test starts no process; it asks Paths directly, inside the test's own executable.
 */
#include <QtTest>

#ifndef Q_OS_WIN
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include "common/paths.h"
#include "test_support.h"

namespace {

QString velka()
{
  return QDir(buildDir()).filePath(QStringLiteral("velka") + executableSuffix());
}

#ifndef Q_OS_WIN
// True while some process holds the single-instance lock in dir.
bool lockHeld(const QString &dir)
{
  // Without O_CREAT a missing file makes open fail and counts as not held, so polling may begin
  // before the client has made it.
  const int fd = ::open(QFile::encodeName(QDir(dir).filePath(QStringLiteral("instance.lock"))).constData(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  // LOCK_NB makes flock answer at once instead of waiting for the holder. If this probe gets the
  // lock itself, closing fd gives it back.
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return held;
}
#endif

} // namespace

class TestStartup : public QObject
{
  Q_OBJECT

  QTemporaryDir _home;
  QProcessEnvironment _env;

  void startClient(QProcess &p)
  {
    p.setProcessEnvironment(_env);
    p.start(velka(), {});
    QVERIFY(p.waitForStarted());
  }

private Q_SLOTS:
  void initTestCase()
  {
    QVERIFY2(QFile::exists(velka()), "build/velka is missing");
    // A QProcess environment replaces the inherited one, so it starts as a full copy and only the
    // entries below differ.
    _env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"XDG_CONFIG_HOME", "APPDATA", "LOCALAPPDATA"})
      _env.insert(QString::fromLatin1(name), QDir::toNativeSeparators(_home.path()));
    _env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  }

  void answersHelpAndVersionWithoutADisplay()
  {
    QProcess p;
    QProcessEnvironment env = _env;
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    p.setProcessEnvironment(env);
    p.start(velka(), {QStringLiteral("--version")});
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(p.readAllStandardOutput().startsWith("velka "));
    p.start(velka(), {QStringLiteral("--help")});
    QVERIFY(p.waitForFinished());
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(p.readAllStandardOutput().contains("--version"));
  }

  void takesOnlyASafeBaseUrl_data()
  {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("taken");
    QTest::newRow("plain http") << "http://service.example.org" << false;
    QTest::newRow("no scheme") << "service.example.org" << false;
    QTest::newRow("another scheme") << "ftp://service.example.org" << false;
    // The name is refused, though the numeric loopback address in the next row is taken.
    QTest::newRow("plain http to a name of this machine") << "http://localhost:8443" << false;
    QTest::newRow("plain http to loopback") << "http://127.0.0.1:9" << true;
  }

  // --api-base-url: an address the client would send its session to in the clear ends the start
  // with a message; plain http to a loopback address starts the window.
  void takesOnlyASafeBaseUrl()
  {
    QFETCH(QString, url);
    QFETCH(bool, taken);
    QProcess p;
    p.setProcessEnvironment(_env);
    p.start(velka(), {QStringLiteral("--api-base-url"), url, QStringLiteral("--start-marks")});
    QVERIFY(p.waitForStarted());
    if (!taken) {
      QVERIFY(p.waitForFinished(30000));
      QCOMPARE(p.exitCode(), 1);
      QVERIFY2(p.readAllStandardError().contains("--api-base-url must be an https:// address"), "no reason given");
      return;
    }
    QByteArray out;
    // Each read empties the buffer, so out gathers the pieces: a mark split into "mark first-" and
    // "frame" is still found. A client that has ended stops the wait early, and the state check
    // below then fails.
    QTRY_VERIFY_WITH_TIMEOUT((out += p.readAllStandardOutput()).contains("mark first-frame") || p.state() == QProcess::NotRunning, 30000);
    QCOMPARE(p.state(), QProcess::Running);
    p.kill();
    QVERIFY(p.waitForFinished());
  }

  void oneInstancePerUser()
  {
#ifdef Q_OS_WIN
    QSKIP("reads the Linux guard's lock file and sends signals; the Windows guard (a mutex of the global namespace) "
          "is tested by test_windows_platform");
#else
    const QString dir = QDir(_home.path()).filePath(QStringLiteral("velka"));
    QProcess first;
    startClient(first);
    // waitForStarted says only that the process exists. The second launch must wait until the lock
    // is taken, or it could win it.
    QTRY_VERIFY_WITH_TIMEOUT(lockHeld(dir), 10000);

    // A second launch ends at once, with status 0, and leaves the first running.
    QProcess second;
    startClient(second);
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(second.readAllStandardError().contains("App is already running"));
    QCOMPARE(first.state(), QProcess::Running);

    // The guard goes with the process, also when it is killed.
    ::kill(pid_t(first.processId()), SIGKILL);
    QVERIFY(first.waitForFinished());
    // The kernel drops a flock when the holder's descriptors close, so once the process has ended
    // one check is enough, without polling.
    QVERIFY(!lockHeld(dir));

    QProcess third;
    startClient(third);
    QTRY_VERIFY_WITH_TIMEOUT(lockHeld(dir), 10000);
    QCOMPARE(third.state(), QProcess::Running);

    // An interrupt quits through the exit routine with status 0.
    ::kill(pid_t(third.processId()), SIGINT);
    QVERIFY(third.waitForFinished(10000));
    // Unhandled, SIGINT would end the process by signal, which QProcess reports as CrashExit.
    QCOMPARE(third.exitStatus(), QProcess::NormalExit);
    QCOMPARE(third.exitCode(), 0);
    QVERIFY(third.readAllStandardOutput().contains("exit: sigint"));
#endif
  }

  void assetFoldersDependOnlyOnTheExecutable()
  {
    const QString before = Paths::assets();
    const QString cwd = QDir::currentPath();
    // A path built from the working directory would change here.
    QDir::setCurrent(QDir::tempPath());
    QCOMPARE(Paths::assets(), before);
    QDir::setCurrent(cwd);
    QCOMPARE(before, QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/resources/assets")));
    QCOMPARE(Paths::assetsBin(), before + QStringLiteral("/bin"));
  }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "test_startup.moc"
