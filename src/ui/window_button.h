#pragma once

#include <QAbstractButton>

// One of the window's own buttons at the right end of the top bar: 46 x 32 pixels with a
// 16-pixel symbol (not scaled). It remembers only whether the pointer is over it.
class WindowButton : public QAbstractButton
{
  Q_OBJECT
public:
  enum class Symbol { minimise, close };

  WindowButton(Symbol symbol, const QString &tooltip, QWidget *parent = nullptr);

  bool isCloseButton() const { return _symbol == Symbol::close; }
  bool isHovered() const { return _hovered; }
  QSize sizeHint() const override { return {46, 32}; }

protected:
  void paintEvent(QPaintEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;

private:
  Symbol _symbol;
  bool _hovered = false;
};
