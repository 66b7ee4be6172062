#pragma once

#include "page/credentials_page.h"

// "/signIn": signs in with a username and password; its link opens the sign-up page.
class SignInPage : public CredentialsPage
{
  Q_OBJECT
public:
  explicit SignInPage(PageContext &app, QWidget *parent = nullptr) : CredentialsPage(app, Mode::signIn, parent) {}
};
