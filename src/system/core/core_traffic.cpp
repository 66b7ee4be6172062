#include "core/core_traffic.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <qcoro/qcoronetworkreply.h>

#include "common/detached_task.h"
#include "common/log_text.h"
#include "common/precise_sleep.h"

Q_LOGGING_CATEGORY(lcTraffic, "velka.traffic", QtInfoMsg)

namespace {

// A line longer than this is no line of the stream.
constexpr qsizetype kMaxLine = 4096;
// The totals are a small object before the list of connections, which may be long.
constexpr qint64 kMaxTotalsReply = 4 * 1024 * 1024;

bool isLoopback(const QString &address)
{
  const QUrl url(QStringLiteral("http://") + address);
  if (!url.isValid() || url.port() <= 0) return false;
  const QString host = url.host();
  return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

QNetworkRequest request(const CoreTraffic::Controller &controller, const QString &path)
{
  QNetworkRequest r(QUrl(QStringLiteral("http://") + controller.address + path));
  r.setRawHeader("Authorization", "Bearer " + controller.secret.toUtf8());
  r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  return r;
}

// A whole number of bytes, as the core writes it.
bool count(const QJsonValue &value, qint64 &out)
{
  if (!value.isDouble()) return false;
  const double d = value.toDouble();
  if (d < 0 || d > 9.0e15 || d != double(qint64(d))) return false;
  out = qint64(d);
  return true;
}

} // namespace

CoreTraffic::CoreTraffic(QObject *parent) : QObject(parent), _manager(new QNetworkAccessManager(this))
{
  // The core's own interface on loopback: never through a proxy (the core may be the system's).
  _manager->setProxy(QNetworkProxy::NoProxy);
}

CoreTraffic::~CoreTraffic()
{
  close();
}

bool CoreTraffic::readLine(const QByteArray &line, qint64 &up, qint64 &down)
{
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(line, &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return false;
  const QJsonObject object = document.object();
  qint64 u = 0;
  qint64 d = 0;
  if (!count(object.value(QLatin1String("up")), u) || !count(object.value(QLatin1String("down")), d)) return false;
  up = u;
  down = d;
  return true;
}

void CoreTraffic::open(const Controller &controller)
{
  if (_open && controller.address == _controller.address && controller.secret == _controller.secret) return;
  close();
  if (!isLoopback(controller.address)) {
    qCWarning(lcTraffic).noquote() << "the core's control interface is not on this computer (" + LogText::bounded(controller.address) +
                                          "): its figures are not read";
    return;
  }
  _controller = controller;
  _open = true;
  _figures = Figures();
  runDetached(lcTraffic, "reading the core's figures", _run(++_generation));
}

void CoreTraffic::close()
{
  if (!_open) return;
  _open = false;
  ++_generation;
  if (QNetworkReply *stream = _stream.data()) {
    _stream = nullptr;
    if (stream->isRunning()) stream->abort(); // one that failed with its core is over already
    stream->deleteLater();
  }
  _pending.clear();
}

QCoro::Task<> CoreTraffic::_readTotals(quint64 generation)
{
  QPointer<CoreTraffic> self(this);
  QNetworkReply *reply = _manager->get(request(_controller, QStringLiteral("/connections")));
  reply->setReadBufferSize(0);
  QPointer<QNetworkReply> guard(reply);
  connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received) {
    if (received > kMaxTotalsReply) reply->abort();
  });
  co_await qCoro(reply).waitForFinished(std::chrono::milliseconds(3000));
  if (!guard) co_return;
  reply->deleteLater();
  if (!self || generation != _generation) co_return;
  if (reply->isRunning()) {
    reply->abort();
    qCDebug(lcTraffic) << "the core's totals did not come in time";
    co_return;
  }
  if (reply->error() != QNetworkReply::NoError) {
    qCDebug(lcTraffic) << "the core's totals cannot be read:" << reply->errorString();
    co_return;
  }
  const QJsonObject totals = QJsonDocument::fromJson(reply->readAll()).object();
  qint64 up = 0;
  qint64 down = 0;
  if (!count(totals.value(QLatin1String("uploadTotal")), up) || !count(totals.value(QLatin1String("downloadTotal")), down)) {
    qCWarning(lcTraffic) << "the core's totals are not numbers of bytes: the session's totals count from now";
    co_return;
  }
  _figures.upTotal = up;
  _figures.downTotal = down;
  Q_EMIT updated();
}

QCoro::Task<> CoreTraffic::_run(quint64 generation)
{
  QPointer<CoreTraffic> self(this);
  while (self && generation == _generation) {
    co_await _readTotals(generation);
    if (!self || generation != _generation) co_return;
    QNetworkReply *stream = _manager->get(request(_controller, QStringLiteral("/traffic")));
    _stream = stream;
    _pending.clear();
    connect(stream, &QNetworkReply::readyRead, this, &CoreTraffic::_onStreamData);
    QPointer<QNetworkReply> guard(stream);
    co_await qCoro(stream).waitForFinished(std::chrono::milliseconds(-1));
    if (!self || generation != _generation) co_return; // closed: close() let the reply go
    if (guard) {
      const int status = stream->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
      if (status == 401)
        qCWarning(lcTraffic) << "the core refused the secret of its control interface";
      else
        qCDebug(lcTraffic) << "the core's traffic stream ended:" << stream->errorString();
      stream->deleteLater();
    }
    _stream = nullptr;
    // The interface comes up a moment after the core; gone, it comes back with the next core.
    co_await preciseSleep(std::chrono::milliseconds(1000));
  }
}

void CoreTraffic::_onStreamData()
{
  QNetworkReply *stream = _stream.data();
  if (!stream) return;
  _pending += stream->readAll();
  qsizetype begin = 0;
  bool changed = false;
  for (qsizetype end; (end = _pending.indexOf('\n', begin)) >= 0; begin = end + 1) {
    const QByteArray line = _pending.mid(begin, end - begin).trimmed();
    if (line.isEmpty()) continue;
    qint64 up = 0;
    qint64 down = 0;
    if (!readLine(line, up, down)) {
      // Logged, skipped: the next second brings the next figures. A stream of nothing else is
      // not logged every second.
      if (++_badLines <= 3)
        qCWarning(lcTraffic).noquote() << "a line of the core's traffic stream is not {\"up\":N,\"down\":N}, skipped:"
                                       << LogText::bounded(QString::fromUtf8(line));
      continue;
    }
    _figures.up = up;
    _figures.down = down;
    _figures.upTotal += up;
    _figures.downTotal += down;
    _figures.known = true;
    changed = true;
  }
  _pending.remove(0, begin);
  if (_pending.size() > kMaxLine) {
    qCWarning(lcTraffic) << "the core's traffic stream sent" << _pending.size() << "bytes without a line break: dropped";
    _pending.clear();
  }
  if (changed) Q_EMIT updated();
}
