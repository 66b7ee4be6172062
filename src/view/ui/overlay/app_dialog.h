#pragma once

#include <QString>

#include "ui/overlay/modal_layer.h"

#include <QScrollArea>

class QLabel;
class QLineEdit;
class QPushButton;

// A dialog's message at the card's width, scrolling when the card cannot show it whole.
class DialogBody : public QScrollArea
{
  Q_OBJECT
public:
  DialogBody(QLabel *content, int width, QWidget *parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

private:
  QLabel *_content;
  int _width;
};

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
    bool textInput = false;   // a single-line field in place of the message
    QString hint;             // the field's placeholder
    QString text;             // the field's first text
    bool destructive = false; // opens on Cancel, so that Enter or Space does not confirm by accident
  };

  AppDialog(QWidget *window, const Options &options);

  // The look of the card's title, message, fields and buttons (OK is the button named

  QString text() const;
  QLineEdit *field() const { return _field; }
  QPushButton *okButton() const { return _ok; }
  QPushButton *cancelButton() const { return _cancel; }
  DialogBody *body() const { return _body; } // null for a text input or no message

protected:
  QWidget *initialFocus() const override;
  std::optional<int> escapeResult() const override;

private:
  QLineEdit *_field = nullptr;
  DialogBody *_body = nullptr;
  QPushButton *_ok = nullptr;
  QPushButton *_cancel = nullptr;
  bool _destructive = false;
};
