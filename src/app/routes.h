#pragma once

#include <QString>
#include <QStringList>

class MyApp;
class QWidget;

// The route table: every named route shows its page inside the desktop frame.
namespace Routes {

// Every route name of the table, in its order.
QStringList names();
// The page of name inside the frame; null for a name outside the table.
QWidget *create(const QString &name, MyApp &app);

} // namespace Routes
