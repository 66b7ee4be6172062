#pragma once

#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>

#include <qcoro/qcorotask.h>

// Loads the TLS library and Qt's TLS settings on a thread of their own while the window is
// being built. The first request of a start would otherwise do it on the UI thread (about
// 13 ms here) inside the controllers' constructors, before the launch page has painted.
// A request waits for it with `ready()` without holding up the event loop. One per process,
// kept in main() after the application object; the destructor waits for the thread.
// The thread is a QThread: Qt code run on a thread Qt did not start leaves Qt's data for it to
// be cleaned up as the thread ends, which crashed the Windows build there now and then.
class TlsWarmUp : public QObject
{
  Q_OBJECT
public:
  TlsWarmUp();
  ~TlsWarmUp() override;
  TlsWarmUp(const TlsWarmUp &) = delete;
  TlsWarmUp &operator=(const TlsWarmUp &) = delete;

  // Completes once the warm-up of this process has finished, at once if there is none.
  static QCoro::Task<> ready();

Q_SIGNALS:
  void finished();

private:
  std::atomic_bool _done = false;
  std::unique_ptr<QThread> _thread;
};
