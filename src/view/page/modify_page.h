#pragma once

#include <QWidget>

class FilledButton;
class GradientAppBar;
class InputField;
class PageContext;

// "/modify": the new password (the service is sent the stored old one) and OK. The page stays
// open after the change; the controller shows "Saved.".
class ModifyPage : public QWidget
{
  Q_OBJECT
public:
  explicit ModifyPage(PageContext &app, QWidget *parent = nullptr);

  GradientAppBar *appBar() const { return _appBar; }
  InputField *passwordField() const { return _password; }
  FilledButton *confirmButton() const { return _confirm; }

private:
  void _submit();

  PageContext &_app;
  GradientAppBar *_appBar;
  InputField *_password;
  FilledButton *_confirm;
};
