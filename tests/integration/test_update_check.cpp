#include "controller_fixture.h"

Q_DECLARE_METATYPE(ServiceSimulator::UpdatePackage)
Q_DECLARE_METATYPE(UpdateDownload::Failure)

// The update check behind the account controller: the service's answer, its dialog and the
// feed it leads to.
class TestUpdateCheck : public ControllerFixture
{
  Q_OBJECT

private Q_SLOTS:
  void updateCheck_data()
  {
    QTest::addColumn<bool>("available");
    QTest::addColumn<bool>("force");
    QTest::addColumn<bool>("malformedFeed");
    QTest::addColumn<bool>("openPage"); // the answer to the release dialog
    QTest::newRow("latest") << false << false << false << false;
    QTest::newRow("available") << true << false << false << true;
    QTest::newRow("forced, the release dialog cancelled") << true << true << false << false;
    QTest::newRow("a malformed feed") << true << false << true << false;
  }

  // The silent check (the home page's) leaves the loading indicator alone, also when it fails:
  // another request may be showing it.
  void silentUpdateCheckLeavesTheLoadingIndicator_data()
  {
    QTest::addColumn<bool>("fails");
    QTest::newRow("answered") << false;
    QTest::newRow("failed") << true;
  }

  void silentUpdateCheckLeavesTheLoadingIndicator()
  {
    QFETCH(bool, fails);
    start();
    if (fails) {
      ServiceSimulator::Fault refusal;
      refusal.kind = ServiceSimulator::Fault::Status;
      refusal.status = 501;
      _sim->setFault(QStringLiteral("/v1/android/version"), refusal);
    }
    const int dismissedBefore = ui().loadingDismissed;
    checkUpdate(false);
    QTRY_COMPARE(_sim->requestCount(QStringLiteral("/v1/android/version")), 1);
    QTRY_COMPARE(api().pendingRequests(), 0);
    QTest::qWait(20);
    QCOMPARE(ui().loadingDismissed, dismissedBefore);
    QVERIFY(ui().toasts.isEmpty());
  }

  // The version check, then the feed of the update facility: its newest release for this
  // system is offered with its notes, and OK opens its download page in the browser.
  void updateCheck()
  {
    QFETCH(bool, available);
    QFETCH(bool, force);
    QFETCH(bool, malformedFeed);
    QFETCH(bool, openPage);
    LogCapture log("velka.update");
    start();
    _sim->setUpdate(available, force, QStringLiteral("Faster connects"));
    if (malformedFeed) {
      ServiceSimulator::Fault garbage;
      garbage.kind = ServiceSimulator::Fault::Garbage;
      _sim->setFault(QStringLiteral("/appcast"), garbage);
    }
    ui().alertAnswers << true << openPage;
    QTemporaryDir downloads;
    _context->user->updater().setDownloadFolder(downloads.path());
    checkUpdate(true);
    if (!available) {
      QTRY_COMPARE(ui().toasts, QStringList{Texts::current().latest()});
      return;
    }
    QTRY_VERIFY(!ui().alerts.isEmpty());
    const auto alert = ui().alerts.first();
    QCOMPARE(alert.content, QStringLiteral("Faster connects"));
    QCOMPARE(alert.cancelText, force ? QString() : Texts::current().cancel());
    QCOMPARE(alert.dismissible, !force);
    QTRY_COMPARE(_context->user->updater().feed().toString(), _sim->baseUrl() + QStringLiteral("/appcast?osType=Windows"));
    QCOMPARE(lastBody(QStringLiteral("/v1/android/version"))["flavor"], Json("windows"));

    QTRY_COMPARE(_sim->requestCount(QStringLiteral("/appcast")), 1);
    for (const auto &r : _sim->requests()) {
      if (r.path == QLatin1String("/appcast")) QCOMPARE(r.query, QStringLiteral("osType=Windows"));
    }
    if (malformedFeed) {
      // Told in one line: the service said there is a new version, the feed did not deliver it.
      QTRY_COMPARE(ui().toasts, QStringList{Texts::current().updateFeedUnreadable()});
      QCOMPARE(log.count(QStringLiteral("the update feed is malformed")), 1);
      QCOMPARE(ui().alerts.size(), 1);
      QVERIFY(ui().progressDialogs.isEmpty());
      return;
    }
    // The feed also lists a newer release for another system and an older one for this.
    QTRY_COMPARE(ui().alerts.size(), 2);
    const auto release = ui().alerts.at(1);
    QCOMPARE(release.title, QStringLiteral("Velka VPN 9.9.0"));
    QCOMPARE(release.content, QStringLiteral("Velka VPN 9.9.0\nFaster connects")); // the HTML notes as text
    QCOMPARE(release.okText, Texts::current().updateNow());
    // A forced update keeps its rule on every dialog: no Cancel, no dismissal.
    QCOMPARE(release.cancelText, force ? QString() : Texts::current().cancel());
    QCOMPARE(release.dismissible, !force);
    if (!openPage) {
      QTest::qWait(50);
      QVERIFY(ui().progressDialogs.isEmpty());
      QVERIFY(ui().toasts.isEmpty());
      return;
    }
    // The package comes in under a progress dialog and, checked, waits in the folder that opens.
    QTRY_COMPARE(ui().alerts.size(), 3);
    QCOMPARE(ui().progressDialogs.size(), 1);
    const auto &progress = *ui().progressDialogs.first();
    QCOMPARE(progress.title, Texts::current().updateDownloading());
    QCOMPARE(progress.cancellable, !force);
    QVERIFY(progress.closed);
    QVERIFY(progress.total > 0);
    QCOMPARE(progress.done, progress.total);
    const QString package = QDir(downloads.path()).filePath(QStringLiteral("velka-9.9.0-windows-setup.exe"));
    QVERIFY(QFileInfo::exists(package));
    const auto ready = ui().alerts.at(2);
    QCOMPARE(ready.title, Texts::current().updateReady());
    QCOMPARE(ready.content, Texts::current().updateInstallByHand(QDir::toNativeSeparators(package)));
    QCOMPARE(ui().openedFolders, QStringList{QFileInfo(package).absolutePath()});
    QVERIFY(ui().openedUrls.isEmpty());
    QVERIFY(ui().toasts.isEmpty());
  }

  // What goes wrong with the package after "Update now" is told in one line and leaves nothing;
  // a Cancel in the progress dialog ends the download and says nothing more.
  void aFailedDownloadIsToldInOneLine_data()
  {
    using P = ServiceSimulator::UpdatePackage;
    QTest::addColumn<P>("package");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("line");
    QTest::newRow("tampered") << P::tampered << false << Texts::current().updateNotGenuine();
    QTest::newRow("unsigned") << P::unsigned_ << false << Texts::current().updateRefused();
    QTest::newRow("an http address") << P::httpLink << false << Texts::current().updateRefused();
    QTest::newRow("cancelled") << P::signedPackage << true << QString();
  }

  void aFailedDownloadIsToldInOneLine()
  {
    QFETCH(ServiceSimulator::UpdatePackage, package);
    QFETCH(bool, cancel);
    QFETCH(QString, line);
    start();
    _sim->setUpdate(true, false, QStringLiteral("Faster connects"));
    _sim->setUpdatePackage(package);
    if (cancel) {
      ServiceSimulator::Fault slow;
      slow.kind = ServiceSimulator::Fault::Trickle;
      slow.delayMs = 5;
      _sim->setFault(ServiceSimulator::releasePackagePath(QStringLiteral("windows")), slow);
      ui().cancelProgressAt = 1;
    }
    QTemporaryDir downloads;
    _context->user->updater().setDownloadFolder(downloads.path());
    checkUpdate(true);
    QTRY_COMPARE(ui().alerts.size(), 2);
    const bool downloaded =
        package == ServiceSimulator::UpdatePackage::signedPackage || package == ServiceSimulator::UpdatePackage::tampered;
    if (downloaded) {
      QTRY_COMPARE(ui().progressDialogs.size(), 1);
      QTRY_VERIFY(ui().progressDialogs.first()->closed);
    }
    QTRY_VERIFY(!_context->user->updater().isFetching());
    if (!line.isEmpty()) QTRY_COMPARE(ui().toasts.size(), 1);
    QTest::qWait(20);
    // Refused on the feed's word alone: no dialog of a download that never starts.
    if (!downloaded) QVERIFY(ui().progressDialogs.isEmpty());
    QCOMPARE(ui().toasts, line.isEmpty() ? QStringList() : QStringList{line});
    QCOMPARE(ui().alerts.size(), 2); // the service's and the release's: no "ready"
    QVERIFY(ui().openedFolders.isEmpty());
    QCOMPARE(QDir(downloads.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
  }

  // The feed's release carries its package: downloaded from the service's feed and checked, or
  // refused for what is wrong with it, with nothing left in the download folder.
  void theFeedsPackageIsCheckedAsItComesIn_data()
  {
    using P = ServiceSimulator::UpdatePackage;
    using F = UpdateDownload::Failure;
    QTest::addColumn<P>("package");
    QTest::addColumn<F>("failure");
    QTest::newRow("signed") << P::signedPackage << F::none;
    QTest::newRow("tampered") << P::tampered << F::badSignature;
    QTest::newRow("a length one byte off") << P::wrongLength << F::wrongLength;
    QTest::newRow("unsigned") << P::unsigned_ << F::incomplete;
    QTest::newRow("an http address") << P::httpLink << F::notHttps;
    QTest::newRow("far over the cap") << P::huge << F::tooLarge;
  }

  void theFeedsPackageIsCheckedAsItComesIn()
  {
    QFETCH(ServiceSimulator::UpdatePackage, package);
    QFETCH(UpdateDownload::Failure, failure);
    start();
    _sim->setUpdate(true, false, QStringLiteral("Faster connects"));
    _sim->setUpdatePackage(package);
    Updater &updater = _context->user->updater();
    QTemporaryDir folder;
    updater.setDownloadFolder(folder.path());
    updater.setFeed(updater.serviceFeed());
    const Updater::FeedResult feed = await(updater.readFeed());
    QCOMPARE(feed.kind, Updater::FeedResult::Kind::release);
    const QString path = ServiceSimulator::releasePackagePath(QStringLiteral("windows"));
    QCOMPARE(feed.release.package.url.path(), path);
    const UpdateDownload::Result result = await(updater.fetchPackage(feed.release));
    QCOMPARE(result.failure, failure);
    QVERIFY(!updater.isFetching());
    const QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(left, failure == UpdateDownload::Failure::none ? QStringList{QFileInfo(path).fileName()} : QStringList());
    // Refused before any download where the feed alone shows the fault.
    const bool fetched = failure == UpdateDownload::Failure::none || failure == UpdateDownload::Failure::badSignature ||
                         failure == UpdateDownload::Failure::wrongLength;
    QCOMPARE(_sim->requestCount(path), fetched ? 1 : 0);
  }
};

QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "test_update_check.moc"
