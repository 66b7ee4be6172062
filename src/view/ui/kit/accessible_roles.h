#pragma once

#include <QAccessible>

class QWidget;

// What assistive technology is told a widget is, where Qt's own description falls short: the
// window as a frame whose only reachable part is the dialog on top while one is up, a dialog,
// a list and its items, a page tab of the menu, a location or a language chosen among others,
// a toggle that shows its position. Qt keeps the first description it makes of a widget, so a
// role is given before anything asks for one (in the constructor), and install() comes before
// the first window is built.
namespace AccessibleRoles {

// Has Qt describe the widgets below as they ask; a second call changes nothing.
void install();

// A plain widget described with role (a frame for QAccessible::Window, a dialog, a list, a list
// item, an alert).
void setRole(QWidget *widget, QAccessible::Role role);

// A button described as one of a set of which one is chosen (a radio button, or a page tab for
// the menu's items), chosen or not.
void setChoice(QWidget *button, QAccessible::Role role, bool chosen);

// A button that shows a position (the password's eye): a toggle button, pressed when on.
void setToggle(QWidget *button, bool on);

// The layer that covers its window while it holds the keyboard (a dialog, a sheet, the loading
// indicator): the window's other parts leave the accessible tree and their actions do nothing.
void setCovering(QWidget *layer, bool covering);
// The covering layer on top of widget's window, if any.
QWidget *coveringLayer(const QWidget *widget);
// Whether widget lies under a covering layer of its window.
bool isCovered(const QWidget *widget);

} // namespace AccessibleRoles
