#pragma once

#include <qcoro/qcorotask.h>

class UiHost;
class Updater;

// The update check as the user sees it: the service says whether this version is the latest;
// a newer one shows its dialog (without Cancel, and not dismissed by a click outside, when the
// service forces it), and OK leads to the feed: the newest release's notes, and OK there opens
// its download page in the browser.
namespace UpdatePrompt {

// userAsked: the loading indicator while the service answers, and "You are on the latest
// version." when nothing is newer; a silent check shows only a newer version.
QCoro::Task<> run(UiHost &ui, Updater &updater, bool userAsked);

} // namespace UpdatePrompt
