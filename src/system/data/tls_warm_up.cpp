#include "data/tls_warm_up.h"

#include <QMetaObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslSocket>

#include <qcoro/qcorosignal.h>

namespace {
TlsWarmUp *g_current = nullptr;
}

TlsWarmUp::TlsWarmUp()
{
  g_current = this;
  _thread.reset(QThread::create([this] {
    // Both are initialised once per process under Qt's own locks.
    if (QSslSocket::supportsSsl()) (void)QSslConfiguration::defaultConfiguration();
    _done = true;
    QMetaObject::invokeMethod(this, &TlsWarmUp::finished, Qt::QueuedConnection);
  }));
  _thread->setObjectName(QStringLiteral("tls warm-up"));
  _thread->start();
}

TlsWarmUp::~TlsWarmUp()
{
  _thread->wait();
  if (g_current == this) g_current = nullptr;
}

QCoro::Task<> TlsWarmUp::ready()
{
  QPointer<TlsWarmUp> warmUp(g_current);
  // `finished` is queued after `_done` is set, so a request that saw it unset gets it.
  if (warmUp && !warmUp->_done) co_await qCoro(warmUp.data(), &TlsWarmUp::finished);
}
