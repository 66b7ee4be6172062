#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include "core/core_config.h"

class QNetworkAccessManager;
class QNetworkReply;

// The figures of a running core, from its control interface on loopback (the clash API the
// configuration turns on, behind its secret): the session's totals from /connections once, then
// the /traffic stream, which gives every second the bytes sent and received in that second. Read
// only while open: the owner opens it while someone looks at the figures. A stream that ends
// (the core's interface not up yet, or gone) is opened again a second later while open.
class CoreTraffic : public QObject
{
  Q_OBJECT
public:
  using Controller = CoreConfig::Controller;
  struct Figures
  {
    qint64 up = 0;      // bytes sent in the last second
    qint64 down = 0;    // bytes received in the last second
    qint64 upTotal = 0; // since the core started
    qint64 downTotal = 0;
    bool known = false; // a second has been reported since the stream opened
  };

  explicit CoreTraffic(QObject *parent = nullptr);
  ~CoreTraffic() override;

  // Reads the core at controller until close(); opening it again with another controller starts
  // over. Only loopback addresses are read.
  void open(const Controller &controller);
  void close();
  bool isOpen() const { return _open; }
  const Figures &figures() const { return _figures; }

  // One line of the stream, {"up":N,"down":N} with N whole and not negative; false for anything else.
  static bool readLine(const QByteArray &line, qint64 &up, qint64 &down);

Q_SIGNALS:
  // New figures (a second of the stream, or the totals).
  void updated();

private:
  QCoro::Task<> _run(quint64 generation);
  QCoro::Task<> _readTotals(quint64 generation);
  void _onStreamData();

  QNetworkAccessManager *_manager;
  Controller _controller;
  bool _open = false;
  quint64 _generation = 0;
  QPointer<QNetworkReply> _stream;
  QByteArray _pending;
  Figures _figures;
  int _badLines = 0;
};
