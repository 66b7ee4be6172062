/*
 * Places the minimise and close buttons side by side without gaps and passes their clicks to the
 * callbacks given at construction.
 */
#include "ui/window_buttons.h"

#include <QHBoxLayout>

#include "l10n/s.h"
#include "ui/window_button.h"

namespace {
// The toolkit's own words for the two buttons; the interface's tables do not have them.
QString minimiseText()
{
  // Any locale name other than exactly "en" gets the Chinese word.
  return S::localeName() == QLatin1String("en") ? QStringLiteral("Minimise") : QStringLiteral("最小化");
}
QString closeText()
{
  return S::localeName() == QLatin1String("en") ? QStringLiteral("Close") : QStringLiteral("关闭");
}
} // namespace

WindowButtons::WindowButtons(Actions actions, QWidget *parent)
    : QWidget(parent), _minimise(new WindowButton(WindowButton::Symbol::minimise, minimiseText(), AppStyle::windowButton(), this)),
      _close(new WindowButton(WindowButton::Symbol::close, closeText(), AppStyle::windowButton(), this))
{
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(_minimise);
  row->addWidget(_close);
  // The lambda holds its own copy of actions, so the constructor's argument need not outlive this
  // call. An unset callback is tested for first, and the click then does nothing.
  connect(_minimise, &WindowButton::clicked, this, [actions] {
    if (actions.minimise) actions.minimise();
  });
  connect(_close, &WindowButton::clicked, this, [actions] {
    if (actions.close) actions.close();
  });
}
