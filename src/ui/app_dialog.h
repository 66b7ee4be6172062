#pragma once

#include <QString>

#include "ui/modal_layer.h"

class QLineEdit;
class QPushButton;

// The window's dialog in one style: a title, a message or a one-line text field, and OK with
// an optional Cancel. Results: accepted (OK), rejected (Cancel) or ModalLayer::dismissed.
class AppDialog : public ModalLayer
{
  Q_OBJECT
public:
  static constexpr int accepted = 1;
  static constexpr int rejected = 0;

  struct Options
  {
    QString title;
    QString content;
    QString okText;
    QString cancelText; // empty: no Cancel button
    bool dismissible = true;
    bool textInput = false; // a single-line field in place of the message
    QString hint;           // the field's placeholder
    QString text;           // the field's first text
  };

  AppDialog(QWidget *window, const Options &options);

  // The look of the card's title, message, fields and buttons (OK is the button named
  // "okButton"); other dialogs of the window take it too.
  static QString cardStyleSheet(const AppStyle::DialogStyle &style);

  QString text() const;
  QLineEdit *field() const { return _field; }
  QPushButton *okButton() const { return _ok; }
  QPushButton *cancelButton() const { return _cancel; }

protected:
  QWidget *initialFocus() const override;

private:
  QLineEdit *_field = nullptr;
  QPushButton *_ok = nullptr;
  QPushButton *_cancel = nullptr;
};
