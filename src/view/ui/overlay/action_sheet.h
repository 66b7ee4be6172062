#pragma once

#include <QList>
#include <QString>

#include "ui/overlay/modal_layer.h"

class QPushButton;

// A sheet at the bottom of the window: a title, one button per action and a separate cancel
// button. The result is the index of the chosen action; Cancel, a click beside the sheet and
// Escape give ModalLayer::dismissed.
class ActionSheet : public ModalLayer
{
  Q_OBJECT
public:
  // current: the action that is the present choice (the language in use), told to assistive
  // technology as the checked one of a set; -1 for none.
  ActionSheet(QWidget *window, const QString &title, const QStringList &actions, const QString &cancelText, int current = -1);

  const QList<QPushButton *> &actionButtons() const { return _actions; }
  QPushButton *cancelButton() const { return _cancel; }

protected:
  QRect cardGeometry() const override;

private:
  QList<QPushButton *> _actions;
  QPushButton *_cancel = nullptr;
};
