#pragma once

#include <QWidget>

// The base of the window's own dialogs: it covers the window, dims it and takes every input
// meant for the pages below. A click on the dimmed area or Escape dismisses it when it is
// dismissible. It ends once, with a result, and then deletes itself.
class ModalLayer : public QWidget
{
  Q_OBJECT
public:
  static constexpr int dismissed = -1;

  ModalLayer(QWidget *window, bool dismissible);

  // The white area that holds the content; clicks inside it never dismiss.
  QWidget *card() const { return _card; }
  bool isDismissible() const { return _dismissible; }

  void open();
  // Ends the layer with result (only the first call counts).
  void finish(int result);

signals:
  void finished(int result);

protected:
  // Where the card goes inside the layer; centred by default.
  virtual QRect cardGeometry() const;
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  QWidget *_card;
  bool _dismissible;
  bool _finished = false;
};
