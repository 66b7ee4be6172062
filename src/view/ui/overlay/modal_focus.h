#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// Keeps the keyboard inside a layer that covers its window (a dialog, a sheet, the loading
// indicator) while it is up: keys meant for the widgets below are dropped, the focus cannot
// settle below, and Tab and Backtab cycle through the layer's own controls. When it lets go,
// the focus goes back to the widget that had it before, if that widget can still take it.
// With several layers up, the one stacked highest holds the keyboard.
class ModalFocus : public QObject
{
  Q_OBJECT
public:
  // layer: a direct child of its window; the guard lives as long as the layer.
  explicit ModalFocus(QWidget *layer);

  // Starts guarding and gives the focus to first (the layer itself when null). Again while
  // guarding: only moves the focus.
  void take(QWidget *first = nullptr);
  // Stops guarding and gives the focus back when it is still inside the layer or nowhere.
  void release();
  bool isActive() const { return _active; }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  bool _isTopmost() const;
  bool _contains(const QWidget *widget) const;
  void _cycle(QWidget *from, bool forward);
  void _refocus();

  QWidget *_layer;
  QPointer<QWidget> _before;
  bool _active = false;
};
