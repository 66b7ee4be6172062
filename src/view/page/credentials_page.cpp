/*
 * Builds one page that serves both sign-in and sign-up; the mode picks its texts, its object name
 * and where its link leads. Return in a field and a click on the main button end in the same
 * submit step, which starts AccountFlows::submitCredentials as a detached task, so the interface
 * does not wait for it. The page checks nothing itself and does not change route on submit. The
 * logo and the sheet rules are static, so they can be had without a page.
 */
#include "page/credentials_page.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/detached_task.h"
#include "control/user_logic.h"
#include "l10n/texts.h"
#include "page/account_flows.h"
#include "page/credentials_style.h"
#include "ui/kit/app_sheet.h"
#include "ui/kit/app_style.h"
#include "ui/kit/filled_button.h"
#include "ui/kit/input_field.h"
#include "ui/kit/page_context.h"
#include "ui/kit/route_names.h"
#include "ui/kit/scale.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/svg_icon.h"
#include "ui/kit/tab_stops.h"
#include "ui/kit/ui_host.h"
#include "ui/kit/ui_log.h"

// The height follows from the width by the picture's 192 to 135 ratio, in whole pixels: a width of
// 130 gives 130 * 135 / 192 = 91. The multiplication has to come first, since 135 / 192 alone is 0
// in integer arithmetic.
QLabel *CredentialsPage::logo(QWidget *parent)
{
  auto *label = new QLabel(parent);
  const int width = Scale::w(CredentialsStyle::standard().logoWidth);
  label->setPixmap(SvgIcon::pixmap(QStringLiteral("icon_m_blue"), QSize(width, width * 135 / 192)));
  label->setAlignment(Qt::AlignCenter);
  label->setObjectName(QStringLiteral("logo"));
  return label;
}

CredentialsPage::CredentialsPage(PageContext &app, Mode mode, QWidget *parent) : QWidget(parent), _app(app), _mode(mode)
{
  const Texts &s = Texts::current();
  const bool signIn = mode == Mode::signIn;
  // The two modes differ in object name, so a sheet rule or a lookup by name can tell them apart;
  // the names of the controls inside are the same in both.
  setObjectName(signIn ? QStringLiteral("signInPage") : QStringLiteral("signUpPage"));
  AppStyle::fillBackground(this, AppStyle::surface);
  const CredentialsStyle style = CredentialsStyle::standard();

  auto *scroll = new ScrollColumn(style.columnWidth, this);
  auto *page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->addWidget(scroll);
  QVBoxLayout *column = scroll->column();
  column->setSpacing(Scale::w(style.spacing));
  column->addSpacing(Scale::w(style.topGap));
  column->addWidget(logo(scroll->content()));
  column->addSpacing(Scale::w(style.logoGap));

  // The fields and buttons are made without a parent; adding them to the column below gives them
  // one, and with it an owner.
  _username = new InputField(QStringLiteral("icon_account"), s.enterAccount(), false);
  _username->setObjectName(QStringLiteral("usernameField"));
  _username->lineEdit()->setObjectName(QStringLiteral("usernameEdit"));
  _password = new InputField(QStringLiteral("icon_shield"), s.enterPassword(), true);
  _password->setObjectName(QStringLiteral("passwordField"));
  _password->lineEdit()->setObjectName(QStringLiteral("passwordEdit"));
  _submit = new FilledButton(signIn ? s.sign() : s.reg());
  _submit->setObjectName(QStringLiteral("submitButton"));
  _link = new QPushButton(signIn ? s.reg() : s.haveAccount());
  _link->setObjectName(QStringLiteral("linkButton"));
  _link->setAccessibleName(_link->text());
  _link->setCursor(Qt::PointingHandCursor);
  _link->setFlat(true);
  _link->setFont(Scale::font(style.linkFont));
  column->addWidget(_username);
  column->addWidget(_password);
  column->addSpacing(Scale::w(style.submitGap));
  column->addWidget(_submit);
  column->addWidget(_link, 0, Qt::AlignHCenter);
  column->addStretch(1);
  setFirstFocus(this, _username->lineEdit());     // the first field takes the keyboard focus when the page is shown
  setAccessibleName(signIn ? s.sign() : s.reg()); // the page's title

  // Return in the username field moves on to an empty password; anywhere else it submits.
  connect(_username, &InputField::submitted, this, [this] {
    if (_password->text().isEmpty())
      _password->setFocus(Qt::TabFocusReason);
    else
      _submitForm();
  });
  connect(_password, &InputField::submitted, this, &CredentialsPage::_submitForm);
  connect(_submit, &QAbstractButton::clicked, this, &CredentialsPage::_submitForm);
  connect(_link, &QPushButton::clicked, this, &CredentialsPage::_followLink);
}

void CredentialsPage::mousePressEvent(QMouseEvent *event)
{
  // A press beside the controls takes the keyboard focus away from the fields.
  if (QWidget *focused = focusWidget(); focused && isAncestorOf(focused)) focused->clearFocus();
  // The base class still gets the event after the focus is cleared, so the press is handled as on
  // a plain widget.
  QWidget::mousePressEvent(event);
}

void CredentialsPage::_submitForm()
{
  // Exactly as typed: the controller decides what an empty or blank text means.
  UserLogic *user = _app.userLogic();
  // Without an account controller a submit does nothing, and the typed texts stay in the fields.
  if (!user) return;
  const bool signIn = _mode == Mode::signIn;
  runDetached(lcUi, signIn ? "signing in" : "signing up",
              AccountFlows::submitCredentials(_app.ui(), *user, _username->text(), _password->text(), signIn));
}

void CredentialsPage::_followLink()
{
  // Sign-up opened from sign-in lies on top of it, so going back is a pop; pushing sign-in instead
  // would pile up a new page with each change between the two.
  if (_mode == Mode::signIn)
    _app.ui().pushRoute(RouteName::signUp);
  else if (_app.ui().canPopRoute())
    _app.ui().popRoute();
  else // opened with nothing below it: the sign-in page stands in for "back"
    _app.ui().replaceRoute(RouteName::signIn);
}

QString CredentialsPage::sheetRules()
{
  // The rules find the link by the object name set in the constructor, so the two must change
  // together. BRAND is a placeholder that the list after the text fills with the brand colour.
  return AppSheet::rule(QStringLiteral("QPushButton#linkButton { color: BRAND; border: none; padding: 6px; background: transparent; }"
                                       "QPushButton#linkButton:hover, QPushButton#linkButton:focus { text-decoration: underline; }"),
                        {{"BRAND", AppStyle::css(AppStyle::brandStart)}});
}
