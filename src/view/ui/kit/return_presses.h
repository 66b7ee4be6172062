#pragma once

#include <QObject>

class QCoreApplication;

// Return and Enter press the button that has the focus, as Space does, everywhere in the
// client: Qt's buttons take them only inside a QDialog (their default button), and the client's
// dialogs and pages are widgets of its one window. Installed once on the application.
class ReturnPresses : public QObject
{
  Q_OBJECT
public:
  static void install(QCoreApplication &app);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  using QObject::QObject;
};
