/*
 * Puts the two window buttons in a row and forwards their clicks to the caller's actions. Nothing
 * here touches the window itself.
 */
#include "ui/frame/window_buttons.h"

#include <QHBoxLayout>

#include "l10n/texts.h"
#include "ui/frame/window_button.h"

WindowButtons::WindowButtons(Actions actions, QWidget *parent)
    : QWidget(parent),
      _minimise(new WindowButton(WindowButton::Symbol::minimise, Texts::current().minimise(), WindowButtonStyle::standard(), this)),
      _close(new WindowButton(WindowButton::Symbol::close, Texts::current().close(), WindowButtonStyle::standard(), this))
{
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(_minimise);
  row->addWidget(_close);
  // Each lambda keeps its own copy of the actions, and an empty one makes its button do nothing.
  connect(_minimise, &WindowButton::clicked, this, [actions] {
    if (actions.minimise) actions.minimise();
  });
  connect(_close, &WindowButton::clicked, this, [actions] {
    if (actions.close) actions.close();
  });
}
