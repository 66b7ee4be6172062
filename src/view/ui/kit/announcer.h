#pragma once

#include <QString>

class QWidget;

// What happens without the focus going there (a toast, a notice, a connect that failed, the
// tunnel's new state), told to assistive technology at once: a screen reader reads it whatever
// has the focus. Each window keeps one live region for it, an alert that the eye never sees;
// on Windows the system's screen reader is also told directly (platform/screen_reader.h).
namespace Announcer {

void say(QWidget *from, const QString &text);

// The window's live region, made when first asked for: an alert to assistive technology, shown
// anew with each announcement as its name.
QWidget *liveRegion(QWidget *window);

} // namespace Announcer
