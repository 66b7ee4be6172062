#pragma once

#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

// The desktop's proxy setting while a core of ours points it at itself: the user's own setting
// is kept aside before such a core starts (a file beside the core marker, the user's alone) and
// put back once no core of ours runs. The steps run one after another, in the order they were
// asked for: a snapshot must not be taken while an earlier core's setting is being put back. The
// order is the process's, as the setting it guards is the desktop's, not one core control's.
namespace ProxyGuard {

// Where the user's setting is kept while a core of ours has replaced it.
QString snapshotPath();
// Before a core that sets the system proxy (its inbound on loopback at port; nothing for 0):
// keeps the user's setting, unless one is kept already (a core of ours replaced without being
// able to take its proxy down: the setting now may be that core's).
QCoro::Task<> remember(int port);
// Puts back the kept setting once its turn has come, if it still is the core's, unless coreRuns
// then says that a core of ours runs (the setting is that core's now). Nothing happens when
// nothing is kept.
QCoro::Task<> putBack(std::function<bool()> coreRuns);

} // namespace ProxyGuard
