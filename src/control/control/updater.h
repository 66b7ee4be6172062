#pragma once

#include <QObject>
#include <QUrl>

#include <memory>

#include <qcoro/qcorotask.h>

class Profile;
class HttpApi;
class HttpTransport;
class UiHost;

// The application-update facility: it asks the service whether this version is the latest and,
// when it is not and the user agrees, reads the appcast feed (data/appcast.h) with the
// client's own HTTPS transport and, when the feed lists a release for this system that is
// newer than this client, shows its notes and offers its download page in the browser. It
// never downloads or runs an installer itself: installing stays with the user.
class Updater : public QObject
{
  Q_OBJECT
public:
  // api asks the service whether a newer version exists; ui shows the result; global gives this
  // device's description (the feed lists releases per system).
  Updater(HttpApi &api, UiHost &ui, Profile &global, QObject *parent = nullptr);
  ~Updater() override;

  // Asks the service for a newer version; returns at once. With one, its dialog leads to the
  // feed's check. showTips: the user asked (the loading indicator, and "latest" when nothing is
  // newer); a silent check shows only a newer version.
  void getUpdate(bool showTips);

  void setFeed(const QUrl &feed) { _feed = feed; }
  QUrl feed() const { return _feed; }
  // Checks the feed now; returns at once. A feed that cannot be read or is malformed is logged
  // (velka.update) and shows nothing; with nothing newer the user gets the "latest" toast.
  void checkForUpdates();
  // The same check, to await; it never throws.
  QCoro::Task<> check();

private:
  QCoro::Task<> _getUpdate(bool showTips);
  QCoro::Task<> _checkFeed();

  HttpApi &_api;
  UiHost &_ui;
  Profile &_global;
  QUrl _feed;
  // Its own transport (the feed is no service envelope), with the same trust as every other
  // request of the client: the system's CAs, the extra ones of --ca-file, verification on.
  std::unique_ptr<HttpTransport> _transport;
};
