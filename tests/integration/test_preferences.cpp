/*
 * Checks how the profile gets to disk and back: which values are sealed, what a damaged file or
 * credential costs, and what a killed process leaves behind. Most tests put a store file in a
 * temporary home or save into one, load it with Profile::init(), and compare Profile::data() with
 * what was stored. That data and PrefsStore are shared by the whole process, so a test that plays
 * a second run closes the store, resets the data and calls init() again, in that order. Two tests
 * kill a child process instead and read the file it leaves.
 */
#include <QtTest>

#include <nlohmann/json.hpp>

#include <csignal>
#include <sys/stat.h>

#include "log_capture.h"
#include "state/prefs_store.h"
#include "state/profile.h"
#include "test_support.h"

namespace {

// A missing or unopenable file gives an empty array, so a check that some text is absent also
// passes without a file; pair it with one that needs content.
QByteArray readAll(const QString &path)
{
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &content)
{
  // The folder may not exist yet when a test plants a file before the first init(), and opening a
  // file does not create its parents.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(content);
}

// A store file holding the given profile JSON and a language choice.
QByteArray storeWith(const Json &profile)
{
  // The profile is JSON text inside a JSON string, not a nested object, so it is dumped twice and
  // a reader has to parse twice: first the store, then its "profile" entry.
  Json store = Json::object();
  store["profile"] = profile.dump();
  store["app_locale"] = "cn";
  return QByteArray::fromStdString(store.dump());
}

#ifndef Q_OS_WIN
int fileMode(const QString &path)
{
  struct stat st = {};
  // Only the permission bits are kept. A failed stat gives -1, which no real mode equals, so a
  // missing file cannot pass a comparison with 0600.
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}
#endif

QStringList asideFiles(const QString &dir)
{
  return QDir(dir).entryList({QStringLiteral("preferences.json.corrupt-*")}, QDir::Files);
}

// The three values differ but share the word SECRET, so one search of the file finds any of them
// left in plain text.
void setCredentials(GlobalData &data)
{
  data.account.token = QStringLiteral("tok-SECRET-1");
  data.account.password = QStringLiteral("pw-SECRET-2");
  data.account.userInfo.realPassword = QStringLiteral("rp-SECRET-3");
}

// The child side of interruptedWriteLeavesTheOldFile: saves as fast as it can until killed.
int runWriterLoop()
{
  QCoreApplication::instance();
  await(Profile::init());
  // Counting starts at 1, so a positive lastMsgTime in the file proves it came from a save and not
  // from the defaults. The loop has no exit; the parent's kill ends it.
  for (qint64 i = 1;; ++i) {
    GlobalData &data = Profile::data();
    data.messages.lastMsgTime = i;
    // The length runs from 2000 to 32000 characters: i = 1 gives 7000, i = 6 gives 32000, i = 7
    // drops back to 2000. A shorter text thus regularly follows a longer one, where leftovers of
    // the old content would break the JSON.
    data.tunnel.autoSelectName = QString(int(2000 + (i % 7) * 5000), QLatin1Char('x')); // writes of varying size
    Profile::saveProfile();
    PrefsStore::flush().waitForFinished();
  }
}

} // namespace

// Qt Test runs each private slot as a test of its own; a slot with a partner ending in _data runs
// once for each row that partner adds.
class TestPreferences : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void firstStartHasDefaultsAndWritesNothing()
  {
    TempConfigHome home;
    await(Profile::init());
    QVERIFY(!Profile::data().account.token);
    QCOMPARE(Profile::data().service.baseApiUrlList.size(), 8);
    // Waits for any write still queued, so that the missing file means nothing was saved, not that
    // the write was late.
    PrefsStore::flush().waitForFinished();
    QVERIFY(!QFile::exists(home.preferencesPath()));
  }

  void credentialsAreSealedAtRestAndReadBack()
  {
    TempConfigHome home;
    await(Profile::init());
    setCredentials(Profile::data());
    Profile::data().account.userInfo.username = QStringLiteral("alice");
    Profile::data().messages.lastMsgTime = 42;
    // A copy, since data() is reset below and the comparison needs the values as they were when
    // saved.
    const GlobalData saved = Profile::data();
    Profile::saveProfile();
    PrefsStore::putString(QStringLiteral("app_locale"), QStringLiteral("en"));
    PrefsStore::flush().waitForFinished();

    const QByteArray text = readAll(home.preferencesPath());
    QVERIFY(!text.contains("SECRET"));
    // One sealed value each for token, password and realPassword. The count also shows that the
    // file was really read, which the search above cannot tell; the user name stays readable.
    QCOMPARE(text.count("sealed:v1:"), 3);
    QVERIFY(text.contains("alice"));
#ifdef Q_OS_WIN
    // DPAPI keeps the key with the user's logon: no key file lies beside the profile, whose
    // folder the user's own access rights guard.
    QVERIFY(!QFile::exists(QDir(home.appDir()).filePath(QStringLiteral("seal.key"))));
#else
    QCOMPARE(fileMode(home.preferencesPath()), 0600);
    QCOMPARE(fileMode(QDir(home.appDir()).filePath(QStringLiteral("seal.key"))), 0600);
#endif

    // The next run reads the same record back.
    PrefsStore::close();
    // Without this reset the comparison could pass on values left in memory, even if nothing was
    // read from the file.
    Profile::data() = GlobalData();
    await(Profile::init());
    QVERIFY(Profile::data() == saved);
    QCOMPARE(PrefsStore::getString(QStringLiteral("app_locale")), QStringLiteral("en"));
  }

  void plainProfileIsReadAndSealedByTheNextSave()
  {
    TempConfigHome home;
    GlobalData plain;
    setCredentials(plain);
    writeFile(home.preferencesPath(), storeWith(plain.toJson()));

    await(Profile::init());
    QCOMPARE(Profile::data().account.token, plain.account.token);
    QCOMPARE(Profile::data().account.userInfo.realPassword, plain.account.userInfo.realPassword);
    // Loading alone leaves the file as it was: the plain credentials stay on disk until the save
    // below.
    QVERIFY(readAll(home.preferencesPath()).contains("SECRET"));

    Profile::saveProfile();
    PrefsStore::flush().waitForFinished();
    QVERIFY(!readAll(home.preferencesPath()).contains("SECRET"));
    // The locale shares the file with the profile, so this shows that saving one entry keeps the
    // other.
    QCOMPARE(PrefsStore::getString(QStringLiteral("app_locale")), QStringLiteral("cn"));
  }

  // Nothing is thrown away: the unreadable file is kept aside and the client starts fresh.
  void unreadableProfileIsKeptAside_data()
  {
    QTest::addColumn<QByteArray>("content");
    // True where the store itself parses and only its profile entry is bad: the locale beside it
    // must then still be readable. The rows with false hold no locale, so an empty string is
    // expected.
    QTest::addColumn<bool>("localeSurvives");
    QTest::addColumn<QByteArray>("keyFile");

    Json badList = GlobalData().toJson();
    // Still valid JSON and still an object, but with an object where the reader expects a list, so
    // the refusal comes from reading the fields and not from parsing.
    badList["groupList"] = Json::object();

    QTest::newRow("file is not JSON") << QByteArray("{\"profile\": \"{\"") << false << QByteArray();
    QTest::newRow("file is not an object") << QByteArray("[1,2]") << false << QByteArray();
    QTest::newRow("entry is not a text") << QByteArray("{\"profile\": {}}") << false << QByteArray();
    QTest::newRow("profile is not JSON") << QByteArray("{\"profile\":\"{oops\",\"app_locale\":\"cn\"}") << true << QByteArray();
    QTest::newRow("profile is not an object") << QByteArray("{\"profile\":\"[]\",\"app_locale\":\"cn\"}") << true << QByteArray();
    QTest::newRow("profile is empty") << QByteArray("{\"profile\":\"\",\"app_locale\":\"cn\"}") << true << QByteArray();
    QTest::newRow("reader refuses it") << storeWith(badList) << true << QByteArray();
  }

  void unreadableProfileIsKeptAside()
  {
    QFETCH(QByteArray, content);
    QFETCH(bool, localeSurvives);
    QFETCH(QByteArray, keyFile);
    TempConfigHome home;
    writeFile(home.preferencesPath(), content);
    if (!keyFile.isEmpty()) writeFile(QDir(home.appDir()).filePath(QStringLiteral("seal.key")), keyFile);

    await(Profile::init());
    QVERIFY(!Profile::data().account.token);
    QCOMPARE(Profile::data().account.password, QString());
    const QStringList aside = asideFiles(home.appDir());
    QCOMPARE(aside.size(), 1);
    // The file set aside must match the planted content byte for byte.
    QCOMPARE(readAll(QDir(home.appDir()).filePath(aside.first())), content);
    QCOMPARE(PrefsStore::getString(QStringLiteral("app_locale")), localeSurvives ? QStringLiteral("cn") : QString());

    // The next save replaces the bad entry with a readable one.
    Profile::data().messages.lastMsgTime = 7;
    Profile::saveProfile();
    PrefsStore::close();
    Profile::data() = GlobalData();
    await(Profile::init());
    QCOMPARE(Profile::data().messages.lastMsgTime, 7);
    // Still the one from the first load: the second init() found a readable profile and set
    // nothing aside.
    QCOMPARE(asideFiles(home.appDir()).size(), 1);
  }

  // A sealed credential that no longer opens (a lost key, a profile from another user or
  // computer) is dropped alone: the device login replaces it, the rest of the profile stays.
  void unopenableCredentialIsDroppedAlone_data()
  {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("sealed");
    QTest::addColumn<QByteArray>("keyFile");
    // Has the known prefix and valid base64 (48 bytes become 64 characters), so it fails on being
    // opened and not on its form.
    const QString foreign = QStringLiteral("sealed:v1:") + QString::fromLatin1(QByteArray(48, 'A').toBase64());
    QTest::newRow("token, sealing key missing") << "token" << foreign << QByteArray();
    QTest::newRow("token, sealed with another key") << "token" << foreign << QByteArray(32, 'k');
    QTest::newRow("password, unknown sealed form") << "password"
                                                   << "sealed:v9:AAAA" << QByteArray();
    QTest::newRow("realPassword, sealing key missing") << "realPassword" << foreign << QByteArray();
  }

  void unopenableCredentialIsDroppedAlone()
  {
    QFETCH(QString, key);
    QFETCH(QString, sealed);
    QFETCH(QByteArray, keyFile);
    TempConfigHome home;
    // The fields are filled with recognisable values, so that those which survive can be told from
    // defaults put in their place.
    GlobalData stored;
    stored.account.token = QStringLiteral("plain-token");
    stored.account.password = QStringLiteral("plain-password");
    stored.account.userInfo.realPassword = QStringLiteral("plain-real");
    stored.account.userInfo.username = QStringLiteral("alice");
    stored.service.baseApiUrl = QStringLiteral("https://api.example.test");
    stored.service.baseApiUrlList = {QStringLiteral("https://api.example.test"), QStringLiteral("https://b.example.test")};
    stored.service.backupDomain = QStringLiteral("https://backup.example.test");
    stored.tunnel.selectNode = NodeData();
    stored.tunnel.selectNode->id = 7;
    stored.messages.lastMsgTime = 99;
    Json profile = stored.toJson();
    // realPassword lies inside userInfo, the other two at the top level of the profile. Only the
    // chosen one is replaced; its neighbours stay plain text and must load as they are.
    if (key == QLatin1String("realPassword"))
      profile["userInfo"]["realPassword"] = sealed.toStdString();
    else
      profile[key.toStdString()] = sealed.toStdString();
    writeFile(home.preferencesPath(), storeWith(profile));
    if (!keyFile.isEmpty()) writeFile(QDir(home.appDir()).filePath(QStringLiteral("seal.key")), keyFile);

    // Has to exist before init(), because the message checked at the end is logged during loading.
    LogCapture log("velka.profile");
    await(Profile::init());
    const GlobalData &data = Profile::data();
    QCOMPARE(data.account.token, key == QLatin1String("token") ? std::nullopt : stored.account.token);
    QCOMPARE(data.account.password, key == QLatin1String("password") ? QString() : stored.account.password);
    QCOMPARE(data.account.userInfo.realPassword,
             key == QLatin1String("realPassword") ? std::nullopt : stored.account.userInfo.realPassword);
    QCOMPARE(data.account.userInfo.username, stored.account.userInfo.username);
    QCOMPARE(data.service.baseApiUrl, stored.service.baseApiUrl);
    QCOMPARE(data.service.baseApiUrlList, stored.service.baseApiUrlList);
    QCOMPARE(data.service.backupDomain, stored.service.backupDomain);
    QCOMPARE(data.tunnel.selectNode, stored.tunnel.selectNode);
    QCOMPARE(data.messages.lastMsgTime, qint64(99));
    // Losing one credential does not make the profile unreadable, so no file is set aside.
    QVERIFY(asideFiles(home.appDir()).isEmpty());
    QCOMPARE(PrefsStore::getString(QStringLiteral("app_locale")), QStringLiteral("cn"));
    QVERIFY(log.lines().join(QLatin1Char('\n')).contains(QStringLiteral("no longer open")));
  }

  // --api-base-url holds for the run: the stored profile keeps its own addresses, also when
  // the service sends its list while the override holds; everything else is saved as usual.
  void baseUrlOverrideIsNotSaved()
  {
    TempConfigHome home;
    await(Profile::init());
    // Both are copied before the override replaces them in data(); they are what the next run must
    // find.
    const QString url = Profile::data().service.baseApiUrl;
    const QStringList list = Profile::data().service.baseApiUrlList;
    Profile::overrideBaseUrlForRun(QStringLiteral("https://127.0.0.1:4443"));
    QCOMPARE(Profile::data().service.baseApiUrl, QStringLiteral("https://127.0.0.1:4443"));
    QCOMPARE(Profile::data().service.baseApiUrlList, QStringList{QStringLiteral("https://127.0.0.1:4443")});
    Profile::data().service.baseApiUrlList = {QStringLiteral("https://127.0.0.1:4443"),
                                              QStringLiteral("https://127.0.0.2:4443")}; // the service's list
    Profile::data().messages.lastMsgTime = 5;
    Profile::saveProfile();
    PrefsStore::close();

    Profile::data() = GlobalData();
    await(Profile::init());
    QCOMPARE(Profile::data().service.baseApiUrl, url);
    QCOMPARE(Profile::data().service.baseApiUrlList, list);
    QCOMPARE(Profile::data().messages.lastMsgTime, qint64(5));

    // The next run without the option saves what it finds, as always.
    Profile::data().service.baseApiUrl = list.last();
    Profile::saveProfile();
    PrefsStore::close();
    Profile::data() = GlobalData();
    await(Profile::init());
    QCOMPARE(Profile::data().service.baseApiUrl, list.last());
  }

  void twoQuickSavesLeaveTheLaterOne()
  {
    TempConfigHome home;
    await(Profile::init());
    // No flush between the saves, so writes can pile up. Time and token must both come from save
    // 20, and close() has to leave that one on disk.
    for (int i = 1; i <= 20; ++i) {
      Profile::data().messages.lastMsgTime = i;
      Profile::data().account.token = QStringLiteral("token-%1").arg(i);
      Profile::saveProfile();
    }
    PrefsStore::close();
    Profile::data() = GlobalData();
    await(Profile::init());
    QCOMPARE(Profile::data().messages.lastMsgTime, 20);
    QCOMPARE(Profile::data().account.token, std::optional<QString>(QStringLiteral("token-20")));
  }

  void interruptedWriteLeavesTheOldFile()
  {
    TempConfigHome home;
    for (int round = 0; round < 8; ++round) {
      QProcess writer;
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      // Makes main() run the writer loop in the child instead of the tests. The child gets no
      // arguments, so the store's location must reach it through the environment too.
      env.insert(QStringLiteral("VELKA_PREFS_WRITER"), QStringLiteral("1"));
      writer.setProcessEnvironment(env);
      writer.start(QCoreApplication::applicationFilePath(), {});
      QVERIFY(writer.waitForStarted());
      QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(home.preferencesPath()), 10000);
      // The delay grows from 20 ms in the first round to 111 ms in the last, to hit the writer at
      // different points.
      QTest::qWait(20 + round * 13);
      writer.kill(); // SIGKILL; TerminateProcess on Windows
      QVERIFY(writer.waitForFinished());

      const QByteArray text = readAll(home.preferencesPath());
      // With exceptions off, broken text gives a discarded value that is no object, so the check
      // below fails and shows the start of the file.
      const Json store = Json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
      QVERIFY2(store.is_object(), text.left(200).constData());
      const GlobalData data = GlobalData::fromJson(Json::parse(store["profile"].get<std::string>()));
      QVERIFY(data.messages.lastMsgTime > 0);
    }
  }

  // Killed (SIGKILL) at moments spread over a burst of 1,000 saves: the file is readable every
  // time and holds one of the states written (or the first one, if the kill came before any).
  void aKillDuringSavesLeavesAWrittenState()
  {
    const QString writer = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("profile_writer"));
    QRandomGenerator random(20261216); // the moments vary from run to run of the loop, not between runs
    QList<qint64> seen;
    for (int round = 0; round < 12; ++round) {
      // A new folder for each round, so a file found there can only come from this round's writer.
      QTemporaryDir home;
      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
      // The variables for every platform point to the same folder, so the writer stays out of the
      // user's real profile whichever of them it reads.
      for (const char *name : {"XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "APPDATA", "LOCALAPPDATA"})
        environment.insert(QString::fromLatin1(name), QDir::toNativeSeparators(home.path()));
      QProcess process;
      process.setProcessEnvironment(environment);
      process.start(writer);
      QVERIFY(process.waitForStarted());
      QByteArray output;
      // The word may arrive in pieces, so output is collected until it is complete; the loop also
      // ends when nothing comes for ten seconds or the process exits.
      while (!output.contains("ready") && process.waitForReadyRead(10000))
        output += process.readAllStandardOutput();
      QVERIFY(output.contains("ready"));
      // From 0 to 399 ms, turned into microseconds.
      QThread::usleep(random.bounded(0, 400) * 1000);
      process.kill(); // SIGKILL; TerminateProcess on Windows
      QVERIFY(process.waitForFinished(10000));

      const QString path = home.filePath(QStringLiteral("velka/preferences.json"));
      if (!QFile::exists(path)) {
        seen << 0; // killed before the first save
        continue;
      }
      QFile file(path);
      QVERIFY(file.open(QIODevice::ReadOnly));
      const QByteArray text = file.readAll();
      const Json stored = Json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
      QVERIFY2(stored.is_object() && stored.contains("profile"), text.left(200).constData());
      const Json profile = Json::parse(stored["profile"].get<std::string>(), nullptr, false);
      QVERIFY2(profile.is_object(), text.left(200).constData());
      // A profile without the field gives -1 and fails the range check, while 0 stands for the
      // state before the first counted save.
      const qint64 state = profile.value("lastMsgTime", qint64(-1));
      QVERIFY2(state >= 0 && state <= 1000, qPrintable(QString::number(state)));
      seen << state;
    }
    // The moments reached into the burst, not only before or after it.
    QVERIFY2(std::any_of(seen.begin(), seen.end(), [](qint64 s) { return s > 0 && s < 1000; }), qPrintable(QString::number(seen.size())));
  }
};

int main(int argc, char *argv[])
{
  QCoreApplication app(argc, argv);
  // Checked before the tests start, or the child would run the whole suite and start children of
  // its own.
  if (qEnvironmentVariableIsSet("VELKA_PREFS_WRITER")) return runWriterLoop();
  TestPreferences test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_preferences.moc"
