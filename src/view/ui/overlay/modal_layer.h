#pragma once

#include <QWidget>

#include <optional>

#include "ui/overlay/dialog_style.h"

class ModalFocus;

// The base of the window's own dialogs: it covers the window, dims it and takes every input
// meant for the pages below, the keyboard included (Tab stays inside it). A click on the
// dimmed area or Escape dismisses it when it is dismissible; Escape does what Cancel does. It ends once, with a result,
// hands the focus back and then deletes itself.
class ModalLayer : public QWidget
{
  Q_OBJECT
public:
  static constexpr int dismissed = -1;

  ModalLayer(QWidget *window, bool dismissible, const DialogStyle &style = DialogStyle::standard());

  // The rules of the cards in the application's sheet: a dialog's and an action sheet's.
  static QString sheetRules();
  // The selector of a dialog's card (AppSheet::Card::dialog), for the rules of a dialog of its own.
  static QString dialogCardSelector();

  // The area that holds the content; clicks inside it never dismiss.
  QWidget *card() const { return _card; }
  const DialogStyle &style() const { return _style; }

  void open();
  // Ends the layer with result (only the first call counts).
  void finish(int result);

signals:
  void finished(int result);

protected:
  // Where the card goes inside the layer; centred by default.
  virtual QRect cardGeometry() const;
  // The control that has the focus when the layer opens; the card's first by default.
  virtual QWidget *initialFocus() const;
  // What Escape ends a layer that a click outside does not dismiss with: what its Cancel does,
  // where it has one; nothing by default.
  virtual std::optional<int> escapeResult() const { return std::nullopt; }
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  DialogStyle _style;
  QWidget *_card;
  ModalFocus *_focus;
  bool _dismissible;
  bool _finished = false;
};
