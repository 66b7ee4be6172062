/*
 * Lays out an app bar over a scrolling column with a logo, one password field and a button. The
 * field's submitted signal and the button's click both end in _submit, which reads the field at
 * that moment and starts the change as a detached task, so the page does not wait for its result.
 */
#include "page/modify_page.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "common/detached_task.h"
#include "control/user_logic.h"
#include "l10n/texts.h"
#include "page/account_flows.h"
#include "page/credentials_page.h"
#include "page/credentials_style.h"
#include "ui/frame/gradient_app_bar.h"
#include "ui/kit/app_style.h"
#include "ui/kit/filled_button.h"
#include "ui/kit/input_field.h"
#include "ui/kit/page_context.h"
#include "ui/kit/scale.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/tab_stops.h"
#include "ui/kit/ui_log.h"

ModifyPage::ModifyPage(PageContext &app, QWidget *parent) : QWidget(parent), _app(app)
{
  const Texts &s = Texts::current();
  setObjectName(QStringLiteral("modifyPage"));
  AppStyle::fillBackground(this, AppStyle::surface);
  const CredentialsStyle style = CredentialsStyle::standard();

  auto *page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);
  _appBar = new GradientAppBar(s.modifyPassword(), nullptr, this);
  page->addWidget(_appBar);
  auto *scroll = new ScrollColumn(style.columnWidth, this);
  // The stretch factor gives the scrolling part all the height that the bar leaves.
  page->addWidget(scroll, 1);

  QVBoxLayout *column = scroll->column();
  // This spacing lies between neighbouring widgets, and the addSpacing gaps below come on top of
  // it.
  column->setSpacing(Scale::w(style.spacing));
  column->addSpacing(Scale::w(style.barTopGap));
  column->addWidget(CredentialsPage::logo(scroll->content()));
  column->addSpacing(Scale::w(style.logoGap));
  // Made without a parent, like the button below: adding them to the column's layout gives them
  // their owner.
  _password = new InputField(QStringLiteral("icon_shield"), s.enterPassword(), true);
  _password->setObjectName(QStringLiteral("newPasswordField"));
  _password->lineEdit()->setObjectName(QStringLiteral("newPasswordEdit"));
  column->addWidget(_password);
  column->addSpacing(Scale::w(style.submitGap));
  _confirm = new FilledButton(s.confirm());
  _confirm->setObjectName(QStringLiteral("confirmButton"));
  column->addWidget(_confirm);
  // Takes up the spare height, so that the widgets above stay together at the top.
  column->addStretch(1);

  setFirstFocus(this, _password->lineEdit()); // the field takes the keyboard focus when the page is shown
  connect(_password, &InputField::submitted, this, &ModifyPage::_submit);
  connect(_confirm, &QAbstractButton::clicked, this, &ModifyPage::_submit);
}

void ModifyPage::_submit()
{
  // Without a user controller a submit does nothing.
  if (UserLogic *user = _app.userLogic())
    runDetached(lcUi, "changing the password", AccountFlows::changePassword(_app.ui(), *user, _password->text()));
}
