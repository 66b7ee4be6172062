/*
 * Builds a card of stacked buttons at the bottom of the window and reports which one was pressed.
 * The constructor fills the card that ModalLayer supplies, and a click on a button goes to
 * finish() with its row index, or with dismissed for the cancel button. ModalLayer asks
 * cardGeometry() for the card's place when the layer opens and again when the window is resized.
 */
#include "ui/overlay/action_sheet.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/kit/accessible_roles.h"
#include "ui/kit/app_sheet.h"
#include "ui/kit/scale.h"

ActionSheet::ActionSheet(QWidget *window, const QString &title, const QStringList &actions, const QString &cancelText, int current)
    : ModalLayer(window, true)
{
  setAccessibleName(title);
  QWidget *box = card();
  AppSheet::setCard(box, AppSheet::Card::sheet);
  auto *layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(Scale::w(12));

  auto *group = new QWidget(box);
  group->setObjectName(QStringLiteral("sheetGroup"));
  group->setAttribute(Qt::WA_StyledBackground);
  auto *groupLayout = new QVBoxLayout(group);
  groupLayout->setContentsMargins(0, 0, 0, Scale::w(8));
  groupLayout->setSpacing(0);
  auto *heading = new QLabel(title, group);
  heading->setObjectName(QStringLiteral("sheetTitle"));
  heading->setAlignment(Qt::AlignCenter);
  heading->setFont(Scale::font(22, QFont::DemiBold));
  groupLayout->addWidget(heading);
  for (int i = 0; i < actions.size(); ++i) {
    auto *button = new QPushButton(actions[i], group);
    button->setObjectName(QStringLiteral("sheetAction"));
    button->setAccessibleName(actions[i]);
    // With current = 1 and three actions, all three get the radio button role and only the second
    // is checked; with -1 the rows stay plain buttons.
    if (current >= 0) AccessibleRoles::setChoice(button, QAccessible::RadioButton, i == current);
    button->setFont(Scale::font(26));
    button->setCursor(Qt::PointingHandCursor);
    // i is captured by value, so each button keeps its own index after the loop has moved on.
    connect(button, &QPushButton::clicked, this, [this, i] { finish(i); });
    groupLayout->addWidget(button);
    _actions << button;
  }
  layout->addWidget(group);

  _cancel = new QPushButton(cancelText, box);
  _cancel->setObjectName(QStringLiteral("sheetCancel"));
  _cancel->setAccessibleName(cancelText);
  _cancel->setFont(Scale::font(26, QFont::DemiBold));
  _cancel->setCursor(Qt::PointingHandCursor);
  connect(_cancel, &QPushButton::clicked, this, [this] { finish(dismissed); });
  layout->addWidget(_cancel);
}

QRect ActionSheet::cardGeometry() const
{
  const int margin = Scale::w(24);
  // At a scale of 1, a window 600 wide gives min(552, 640) = 552 and x = 24; one 1000 wide gives
  // 640 and x = 180.
  const int width = std::min(this->width() - 2 * margin, Scale::w(640));
  const int height = card()->sizeHint().height();
  return QRect((this->width() - width) / 2, this->height() - height - margin, width, height);
}
