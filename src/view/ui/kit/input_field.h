#pragma once

#include <QWidget>

#include "ui/kit/app_style.h"

class QLabel;
class QLineEdit;

// A one-line text field of the sign-in pages: a filled rounded box without an outline, a line
// icon in front and a hint; masked for passwords. Return or Enter in it emits submitted().
class InputField : public QWidget
{
  Q_OBJECT
public:
  InputField(const QString &icon, const QString &hint, bool masked, const AppStyle::FieldStyle &style = AppStyle::field(),
             QWidget *parent = nullptr);

  QLineEdit *lineEdit() const { return _edit; }
  QString text() const;

signals:
  void submitted();

protected:
  void paintEvent(QPaintEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  AppStyle::FieldStyle _style;
  QLineEdit *_edit;
};
