#pragma once

#include "root/main_window.h"
#include "ui/frame/navigator.h"
#include "ui/frame/window_frame.h"
#include "window_test.h"

// The base of the window suites of the frame and the pages: the window against the simulator,
// with no update on offer (its dialog would cover the pages), opened at the home page or not.
class ShellTest : public WindowTest
{
protected:
  // The suite's init() calls this: WindowTest's, then no update on offer.
  void initShell()
  {
    WindowTest::init();
    _sim->setUpdate(false, false, QString());
  }

  // A started window; its launch page may still be up.
  MainWindow &open(Tray::Mode tray = Tray::Mode::never, const QString &language = QStringLiteral("en"))
  {
    _app = startWindow(QStringLiteral("machine-shell"), language, tray);
    return *_app;
  }

  // A started window whose launch page has already made way for "/home".
  MainWindow &openAtHome(Tray::Mode tray = Tray::Mode::never) { return waitForHome(open(tray)); }

  WindowFrame *frame() { return qobject_cast<WindowFrame *>(_app->navigator().currentPage()); }

  template<class T> T *page() { return frame() ? qobject_cast<T *>(frame()->page()) : nullptr; }
};
