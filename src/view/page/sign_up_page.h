#pragma once

#include "page/credentials_page.h"

// "/signUp": creates an account; its link goes back to the page that opened it.
class SignUpPage : public CredentialsPage
{
  Q_OBJECT
public:
  explicit SignUpPage(PageContext &app, QWidget *parent = nullptr) : CredentialsPage(app, Mode::signUp, parent) {}
};
