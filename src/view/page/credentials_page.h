#pragma once

#include <QWidget>

class FilledButton;
class InputField;
class PageContext;
class QLabel;
class QPushButton;

// The sign-in and sign-up pages: the logo, the username and password fields, the main button
// and a link below it. The texts go to the account controller exactly as typed; it checks them,
// sends them and moves on after success.
class CredentialsPage : public QWidget
{
  Q_OBJECT
public:
  enum class Mode { signIn, signUp };

  CredentialsPage(PageContext &app, Mode mode, QWidget *parent = nullptr);

  InputField *usernameField() const { return _username; }
  InputField *passwordField() const { return _password; }
  FilledButton *submitButton() const { return _submit; }
  QPushButton *linkButton() const { return _link; }

  // The application mark in the brand gradient, at its own aspect ratio (192 x 135): the logo
  // of the sign-in, sign-up and change-password pages.
  static QLabel *logo(QWidget *parent);
  // Its rules in the application's sheet: the link between sign-in and sign-up.
  static QString sheetRules();

protected:
  void mousePressEvent(QMouseEvent *event) override;

private:
  void _submitForm();
  void _followLink();

  PageContext &_app;
  Mode _mode;
  InputField *_username;
  InputField *_password;
  FilledButton *_submit;
  QPushButton *_link;
};
