#pragma once

#include <QPoint>
#include <QString>

#include <functional>

#include "ui/overlay/snack_notice.h"

class QWidget;

// Overlay notices that slide in from the top of a window. Several may be on screen at once;
// each has its own animation, timer and entry.
namespace Snackify {

// Shows one notice over overlay: offset.x() is the inset on both sides, offset.y() + 16 the
// distance from the top. A tap on its body runs onTap, then the notice closes.
SnackNotice *show(QWidget *overlay, int durationMs, QPoint offset, const QString &subtitle, const QString &title,
                  std::function<void()> onTap, int slideMs = 800);

} // namespace Snackify
