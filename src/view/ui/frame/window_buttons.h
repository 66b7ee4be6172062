#pragma once

#include <QWidget>

#include <functional>

class WindowButton;

// Minimise and close, left to right. Close hides the window (the process and the tray icon
// stay); what exactly it does comes from the root, which knows whether there is a tray.
class WindowButtons : public QWidget
{
  Q_OBJECT
public:
  struct Actions
  {
    std::function<void()> minimise;
    std::function<void()> close;
  };

  WindowButtons(Actions actions, QWidget *parent = nullptr);

  WindowButton *minimiseButton() const { return _minimise; }
  WindowButton *closeButton() const { return _close; }

private:
  WindowButton *_minimise;
  WindowButton *_close;
};
