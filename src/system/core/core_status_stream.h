#pragma once

#include <QObject>

#include <utility>

#include "core/core_status.h"

// The broadcast of connection states. Every listener receives each state set while it listens,
// one event-loop step after the state was set, in the order the states were set.
class CoreStatusStream : public QObject
{
  Q_OBJECT

public:
  using QObject::QObject;

  // Listens for as long as context lives. A delivery is queued for each listener at the moment
  // the state is set, so a listener added after that does not receive it.
  template<class Fn> QMetaObject::Connection listen(const QObject *context, Fn &&fn)
  {
    return connect(this, &CoreStatusStream::stateChanged, context, std::forward<Fn>(fn), Qt::QueuedConnection);
  }

  void add(CoreStatus status) { Q_EMIT stateChanged(status); }

Q_SIGNALS:
  // Connect through listen(): a direct connection would run inside the setter.
  void stateChanged(CoreStatus status);
};
