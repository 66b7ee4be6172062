#pragma once

#include <QString>
#include <QStringList>

#include "ui/frame/window_buttons.h"

class PageContext;
class QWidget;

// The route table: every named route (common/route_names.h) shows its page inside the desktop
// frame.
namespace Routes {

// Every route name of the table, in its order.
QStringList names();
// The page of name inside the frame; null for a name outside the table.
QWidget *create(const QString &name, PageContext &app, const WindowButtons::Actions &windowActions);
// The rules the frame and the pages give the application's sheet (after the kit's and the
// overlay's), each part's once.
QString sheetRules();

} // namespace Routes
