#include <QtTest>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "control/launch_logic.h"
#include "log_capture.h"
#include "platform/login_start.h"
#include "state/prefs_store.h"
#include "state/profile.h"
#include "test_support.h"

// Starting at login on Linux: the XDG autostart entry in the user's configuration folder, as
// the platform writes it and reads it back, and the choice the client keeps beside it. Every
// folder lies in a temporary home: the real user's autostart folder is never touched.
class TestLoginStart : public QObject
{
  Q_OBJECT

  QTemporaryDir _userHome;
  std::unique_ptr<TempConfigHome> _home;
  QByteArray _previousHome;

  QString entryPath() const { return _home->configHome() + QStringLiteral("/autostart/example.velka.Velka.desktop"); }

  QByteArray entryText() const
  {
    QFile file(entryPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  void writeEntry(const QByteArray &text)
  {
    QDir().mkpath(QFileInfo(entryPath()).absolutePath());
    QFile file(entryPath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  }

  // The Exec line as a launcher reads it: the key's value, cut at the line's end.
  QString execLine() const
  {
    for (const QByteArray &line : entryText().split('\n')) {
      if (line.startsWith("Exec=")) return QString::fromUtf8(line.mid(5));
    }
    return {};
  }

private Q_SLOTS:
  void initTestCase()
  {
    // HOME too: a folder lookup that fell back on it must not reach the real one either.
    _previousHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(_userHome.path()));
  }

  void cleanupTestCase() { qputenv("HOME", _previousHome); }

  void init()
  {
    _home = std::make_unique<TempConfigHome>();
    await(Profile::init());
    // Before anything is written: the entry's place is inside the test's own folder.
    QVERIFY2(LoginStart::location().startsWith(_home->configHome() + QLatin1Char('/')), qPrintable(LoginStart::location()));
    QCOMPARE(LoginStart::location(), entryPath());
  }

  void cleanup()
  {
    PrefsStore::flush().waitForFinished();
    _home.reset();
  }

  void execLineQuotesWhatTheFormatReserves_data()
  {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec");
    // The rule: an argument with a reserved character goes in double quotes, inside which the
    // quote, the backtick, the dollar and the backslash take a backslash before them; then every
    // backslash is doubled (the value's own escape) and a percent sign doubled (else a field code).
    QTest::newRow("plain") << "/usr/lib/velka/velka"
                           << "/usr/lib/velka/velka --hidden";
    QTest::newRow("a space") << "/opt/Velka VPN/velka"
                             << "\"/opt/Velka VPN/velka\" --hidden";
    QTest::newRow("a dollar and a quote") << "/opt/$x\"y/velka"
                                          << "\"/opt/\\\\$x\\\\\"y/velka\" --hidden";
    QTest::newRow("a backslash") << "/opt/a\\b/velka"
                                 << "\"/opt/a\\\\\\\\b/velka\" --hidden";
    QTest::newRow("a percent sign") << "/opt/100%/velka"
                                    << "/opt/100%%/velka --hidden";
    QTest::newRow("a semicolon and a backtick") << "/opt/a;b`c/velka"
                                                << "\"/opt/a;b\\\\`c/velka\" --hidden";
  }

  void execLineQuotesWhatTheFormatReserves()
  {
    QFETCH(QString, program);
    QFETCH(QString, exec);
    QCOMPARE(LoginStart::enable(program, {QStringLiteral("--hidden")}), QString());
    QCOMPARE(execLine(), exec);
    const LoginStart::Entry entry = LoginStart::read();
    QVERIFY(entry.enabled);
    QCOMPARE(entry.command, exec);
    QVERIFY(entryText().startsWith("[Desktop Entry]\n"));
    QVERIFY(entryText().contains("\nType=Application\n"));
  }

  void unsafeProgramsWriteNothing_data()
  {
    QTest::addColumn<QString>("program");
    QTest::newRow("a line break would start a line of its own") << "/opt/velka\nHidden=true";
    QTest::newRow("a relative path") << "velka";
  }

  void unsafeProgramsWriteNothing()
  {
    QFETCH(QString, program);
    QVERIFY(!LoginStart::enable(program, {}).isEmpty());
    QVERIFY(!QFile::exists(entryPath()));
  }

  void readingTheEntry_data()
  {
    QTest::addColumn<QByteArray>("text"); // empty: no file
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("problem");
    QTest::newRow("none") << QByteArray() << false << false;
    QTest::newRow("ours") << QByteArray("[Desktop Entry]\nType=Application\nExec=/usr/bin/velka --hidden\n") << true << false;
    QTest::newRow("hidden: deleted by the user") << QByteArray("[Desktop Entry]\nExec=velka\nHidden=true\n") << false << false;
    QTest::newRow("turned off in GNOME's list")
        << QByteArray("[Desktop Entry]\nExec=velka\nX-GNOME-Autostart-enabled=false\n") << false << false;
    QTest::newRow("a key of another group does not count")
        << QByteArray("[Desktop Entry]\nExec=velka\n[Desktop Action x]\nHidden=true\n") << true << false;
    QTest::newRow("not a desktop entry") << QByteArray("\x89PNG\r\n\x1a\n garbage") << false << true;
    QTest::newRow("no program") << QByteArray("[Desktop Entry]\nType=Application\n") << false << true;
  }

  void readingTheEntry()
  {
    QFETCH(QByteArray, text);
    QFETCH(bool, enabled);
    QFETCH(bool, problem);
    if (!text.isEmpty()) writeEntry(text);
    const LoginStart::Entry entry = LoginStart::read();
    QCOMPARE(entry.enabled, enabled);
    QCOMPARE(!entry.problem.isEmpty(), problem);
    if (!text.isEmpty()) QCOMPARE(entryText(), text); // reading changes nothing
  }

  // The switch's controller: the entry is the truth, and the profile follows it both ways.
  void theChoiceFollowsTheEntry()
  {
    const QString program = QStringLiteral("/usr/lib/velka/velka");
    LaunchLogic launch(Profile::holder().launch(), program, {QStringLiteral("--hidden")});
    launch.startLoading();
    QVERIFY(!launch.startAtLogin());
    QVERIFY(!Profile::data().launch.startAtLogin);

    QSignalSpy changed(&launch, &LaunchLogic::changed);
    QVERIFY(launch.setStartAtLogin(true));
    QCOMPARE(changed.size(), 1);
    QVERIFY(launch.startAtLogin());
    QVERIFY(Profile::data().launch.startAtLogin);
    QCOMPARE(execLine(), QStringLiteral("/usr/lib/velka/velka --hidden"));

    // Removed by hand: off when read again, and the profile says so.
    QVERIFY(QFile::remove(entryPath()));
    QVERIFY(!launch.readStartAtLogin());
    QCOMPARE(changed.size(), 2);
    QVERIFY(!Profile::data().launch.startAtLogin);

    // An entry that appeared by hand (another install wrote it) shows as on at the next start.
    writeEntry("[Desktop Entry]\nType=Application\nExec=/elsewhere/velka\n");
    LaunchLogic next(Profile::holder().launch(), program, {});
    next.startLoading();
    QVERIFY(next.startAtLogin());
    QVERIFY(Profile::data().launch.startAtLogin);

    QVERIFY(next.setStartAtLogin(false));
    QVERIFY(!QFile::exists(entryPath()));
    QVERIFY(!Profile::data().launch.startAtLogin);
    QVERIFY(next.setStartAtLogin(false)); // nothing to remove is no failure

    // The profile reaches the disk.
    PrefsStore::flush().waitForFinished();
    QFile preferences(_home->preferencesPath());
    QVERIFY(preferences.open(QIODevice::ReadOnly));
    QVERIFY(preferences.readAll().contains("\\\"startAtLogin\\\":false"));
  }

  // An entry the client cannot read is logged and left as it is; a folder it cannot write is a
  // failure the switch reports, with the setting as it was.
  void badEntriesAreLoggedAndKept()
  {
    LogCapture log("velka.launch");
    writeEntry("not an entry at all");
    LaunchLogic launch(Profile::holder().launch(), QStringLiteral("/usr/lib/velka/velka"), {});
    launch.startLoading();
    QVERIFY(!launch.startAtLogin());
    QCOMPARE(log.count(QStringLiteral("the login entry reads as off:")), 1);
    QVERIFY(log.lines().join('\n').contains(entryPath()));
    launch.readStartAtLogin();
    QCOMPARE(log.count(QStringLiteral("the login entry reads as off:")), 1); // once, not at every read
    QCOMPARE(entryText(), QByteArray("not an entry at all"));

    QVERIFY(QFile::remove(entryPath()));
    QVERIFY(QDir().rmdir(QFileInfo(entryPath()).absolutePath()));
    writeEntryFolderAsFile();
    QVERIFY(!launch.setStartAtLogin(true));
    QVERIFY(!launch.startAtLogin());
    QVERIFY(!Profile::data().launch.startAtLogin);
    QCOMPARE(log.count(QStringLiteral("cannot start the client at login:")), 1);
  }

private:
  // A file where the autostart folder belongs: nothing can be written inside it.
  void writeEntryFolderAsFile()
  {
    QFile blocker(QFileInfo(entryPath()).absolutePath());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
  }
};

QTEST_GUILESS_MAIN(TestLoginStart)
#include "test_login_start.moc"
