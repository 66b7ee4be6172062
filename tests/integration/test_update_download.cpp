/*
 * Runs the package downloader against a local https simulator and checks both its reported result
 * and what is left on disk. One setup builds a package and its signature and publishes the good,
 * altered and shortened copies, which the later tests share. Each download test passes an address,
 * length and signature to fetch, waits for the result, then lists a fresh temporary folder. Faults
 * set on the simulator are cleared before every test and data row, so the order of tests does not
 * matter. The file name test needs no download.
 */
#include <QtTest>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#endif

#include "data/update_download.h"
#include "service_simulator.h"
#include "simulator_home.h"
#include "test_support.h"
#include "update_signer.h"

using namespace std::chrono_literals;
using Failure = UpdateDownload::Failure;
// Lets the enum travel through the QFETCH columns of the data-driven tests.
Q_DECLARE_METATYPE(Failure)
Q_DECLARE_METATYPE(ServiceSimulator::Fault)

namespace {

using UpdateSigner::signWithTestKey;

// Sets only the kind and delay; a caller that needs a status or a redirect target fills it in
// afterwards.
ServiceSimulator::Fault fault(ServiceSimulator::Fault::Kind kind, int delayMs = 0)
{
  ServiceSimulator::Fault f;
  f.kind = kind;
  f.delayMs = delayMs;
  return f;
}

} // namespace

// The update package's way in: downloaded over https from the simulator and checked, or refused
// with nothing left in the folder.
class TestUpdateDownload : public QObject
{
  Q_OBJECT

  QTemporaryDir _tls;
  ServiceSimulator *_sim = nullptr;
  // Built once in initTestCase and only read afterwards, because the published copies and the
  // signature derive from these exact bytes.
  QByteArray _package;
  QByteArray _signature;

  QString url(const QString &name) const { return _sim->baseUrl() + QStringLiteral("/packages/") + name; }

  // Hidden files count too, so a partial file with a leading dot would not go unnoticed.
  static QStringList filesIn(const QString &folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

private Q_SLOTS:
  void initTestCase()
  {
    _sim = SimulatorHome::startTrusted(this, _tls.path());
    QVERIFY(_sim);
    // 2 + 400000 + 13 = 400015 bytes, large enough to cross the 100000 byte limit in
    // aFullDiskLeavesNothing partway through.
    _package = QByteArray("MZ") + QByteArray(400000, '\x33') + "installer end";
    _signature = signWithTestKey(_package);
    QCOMPARE(_signature.size(), 64);
    QByteArray tampered = _package;
    // One byte changes from 0x33 to 0x34 and the length stays 400015, so the length check passes
    // and only the signature can give it away.
    tampered[1234] = '\x34';
    _sim->setPackage(QStringLiteral("velka-9.9.0-setup.exe"), _package);
    _sim->setPackage(QStringLiteral("tampered.exe"), tampered);
    // 400005 bytes are served while the test still announces 400015.
    _sim->setPackage(QStringLiteral("short.exe"), _package.left(_package.size() - 10));
  }

  // Qt Test calls this before each data row as well, so a fault from one row cannot leak into the
  // next.
  void init() { _sim->clearFaults(); }

  // A signed package comes in whole under its own name, and the progress reaches its length.
  void aSignedPackageComesIn()
  {
    QTemporaryDir folder;
    UpdateDownload download;
    QList<qint64> progress;
    // A failed QCOMPARE in here leaves only the lambda: the failure is recorded, but the download
    // goes on.
    connect(&download, &UpdateDownload::progressed, this, [&](qint64 received, qint64 total) {
      QCOMPARE(total, qint64(_package.size()));
      progress << received;
    });
    const UpdateDownload::Result result =
        await(download.fetch({QUrl(url(QStringLiteral("velka-9.9.0-setup.exe"))), _package.size(), _signature}, folder.path()));
    QCOMPARE(result.failure, Failure::none);
    QCOMPARE(result.path, QDir(folder.path()).filePath(QStringLiteral("velka-9.9.0-setup.exe")));
    QFile file(result.path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), _package);
    QCOMPARE(filesIn(folder.path()), QStringList{QStringLiteral("velka-9.9.0-setup.exe")});
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last(), qint64(_package.size()));
  }

  // Every bad package, feed entry or download: a clear failure, and nothing left in the folder.
  void badPackagesLeaveNothing_data()
  {
    QTest::addColumn<QString>("address"); // a package name on the simulator, or a whole address
    QTest::addColumn<qint64>("length");   // -2: the package's own
    QTest::addColumn<bool>("signed_");
    QTest::addColumn<std::optional<ServiceSimulator::Fault>>("served");
    QTest::addColumn<Failure>("failure");
    using F = ServiceSimulator::Fault;
    const std::optional<F> none;
    ServiceSimulator::Fault elsewhere = fault(F::Redirect);
    // The target differs from the simulator in host and port, and the expected failure is the
    // general network one.
    elsewhere.msg = QStringLiteral("https://127.0.0.2:1/velka.exe");
    ServiceSimulator::Fault missing = fault(F::Status);
    missing.status = 404;
    QTest::newRow("tampered") << "tampered.exe" << qint64(-2) << true << none << Failure::badSignature;
    QTest::newRow("shorter than the feed says") << "short.exe" << qint64(-2) << true << none << Failure::wrongLength;
    // The reverse case: 1000 bytes are announced and 400015 are served.
    QTest::newRow("longer than the feed says") << "velka-9.9.0-setup.exe" << qint64(1000) << true << none << Failure::wrongLength;
    QTest::newRow("no signature in the feed") << "velka-9.9.0-setup.exe" << qint64(-2) << false << none << Failure::incomplete;
    // Unlike -2, -1 reaches fetch unchanged and must count as a missing length.
    QTest::newRow("no length in the feed") << "velka-9.9.0-setup.exe" << qint64(-1) << true << none << Failure::incomplete;
    // The served file is small; the announced length alone, one byte over the cap, must cause the
    // refusal.
    QTest::newRow("over the cap") << "velka-9.9.0-setup.exe" << UpdateDownload::maxPackageBytes + 1 << true << none << Failure::tooLarge;
    QTest::newRow("an http link") << "http://127.0.0.1:9/velka.exe" << qint64(-2) << true << none << Failure::notHttps;
    QTest::newRow("a redirect to another host")
        << "velka-9.9.0-setup.exe" << qint64(-2) << true << std::optional<F>(elsewhere) << Failure::network;
    QTest::newRow("cut off") << "velka-9.9.0-setup.exe" << qint64(-2) << true << std::optional<F>(fault(F::Truncated)) << Failure::network;
    QTest::newRow("trickling past the deadline")
        << "velka-9.9.0-setup.exe" << qint64(-2) << true << std::optional<F>(fault(F::Trickle, 50)) << Failure::network;
    QTest::newRow("not there") << "velka-9.9.0-setup.exe" << qint64(-2) << true << std::optional<F>(missing) << Failure::network;
  }

  void badPackagesLeaveNothing()
  {
    QFETCH(QString, address);
    QFETCH(qint64, length);
    QFETCH(bool, signed_);
    QFETCH(std::optional<ServiceSimulator::Fault>, served);
    QFETCH(Failure, failure);
    const QString where = address.contains(QLatin1String("://")) ? address : url(address);
    // Faults are keyed by path, so the host is stripped, leaving for example
    // /packages/velka-9.9.0-setup.exe.
    if (served) _sim->setFault(QUrl(where).path(), *served);
    QTemporaryDir folder;
    // A short deadline keeps the trickling row quick; its 50 ms delays must add up to more than
    // this.
    UpdateDownload download(1500ms);
    const UpdateDownload::Result result =
        await(download.fetch({QUrl(where), length == -2 ? _package.size() : length, signed_ ? _signature : QByteArray()}, folder.path()));
    QCOMPARE(result.failure, failure);
    QVERIFY(result.path.isEmpty());
    QVERIFY(!result.detail.isEmpty());
    QCOMPARE(filesIn(folder.path()), QStringList());
  }

  // A Cancel while the package trickles in ends it, and the part already written goes.
  void cancelLeavesNothing()
  {
    _sim->setFault(QStringLiteral("/packages/velka-9.9.0-setup.exe"), fault(ServiceSimulator::Fault::Trickle, 20));
    QTemporaryDir folder;
    // A deadline this long cannot be what ends the download, so the result has to come from the
    // cancel.
    UpdateDownload download(60s);
    // The first progress report triggers the cancel, when some of the package has already arrived.
    connect(&download, &UpdateDownload::progressed, &download, &UpdateDownload::cancel);
    const UpdateDownload::Result result =
        await(download.fetch({QUrl(url(QStringLiteral("velka-9.9.0-setup.exe"))), _package.size(), _signature}, folder.path()));
    QCOMPARE(result.failure, Failure::cancelled);
    QCOMPARE(filesIn(folder.path()), QStringList());
  }

  // A disk that fills up while the package comes in: the write fails, the part goes.
  void aFullDiskLeavesNothing()
  {
#ifndef Q_OS_LINUX
    QSKIP("the file size limit that stands for a full disk is Linux's own");
#else
    rlimit before{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &before) == 0);
    // By default this signal ends the process, which would take the whole test run with it.
    std::signal(SIGXFSZ, SIG_IGN); // a write past the limit then fails with EFBIG
    rlimit small = before;
    // Only the soft limit drops, so an unprivileged process can raise it again afterwards.
    small.rlim_cur = 100000;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    QTemporaryDir folder;
    UpdateDownload download;
    const UpdateDownload::Result result =
        await(download.fetch({QUrl(url(QStringLiteral("velka-9.9.0-setup.exe"))), _package.size(), _signature}, folder.path()));
    // The limit holds for the whole process, so it is restored before the comparisons, which
    // return early on failure.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, SIG_DFL);
    QCOMPARE(result.failure, Failure::storage);
    QCOMPARE(filesIn(folder.path()), QStringList());
#endif
  }

  // The name comes from the feed's address: nothing of it reaches another folder.
  void fileNames_data()
  {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "https://dl.example/velka-1.2.3-setup.exe"
                           << "velka-1.2.3-setup.exe";
    // The last segment decodes to a/../../evil.exe; only what follows the final slash may survive.
    QTest::newRow("escaped slashes") << "https://dl.example/a%2F..%2F..%2Fevil.exe"
                                     << "evil.exe";
    // Nothing usable remains of the name, so a fixed one takes its place, as it does for an empty
    // name.
    QTest::newRow("dots only") << "https://dl.example/.."
                               << "velka-update";
    QTest::newRow("hidden") << "https://dl.example/.bashrc"
                            << "bashrc";
    QTest::newRow("no name") << "https://dl.example/"
                             << "velka-update";
    // The accented letter and the space are dropped, not replaced.
    QTest::newRow("other letters") << "https://dl.example/v\u00e9lka setup.exe"
                                   << "vlkasetup.exe";
  }

  void fileNames()
  {
    QFETCH(QString, address);
    QFETCH(QString, name);
    QCOMPARE(UpdateDownload::fileNameFor(QUrl(address)), name);
  }
};

// Provides an event loop without a GUI, which the asynchronous downloads need.
QTEST_GUILESS_MAIN(TestUpdateDownload)
#include "test_update_download.moc"
