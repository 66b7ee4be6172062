#include "ui/kit/announcer.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include "platform/screen_reader.h"
#include "ui/kit/accessible_roles.h"

namespace {
const QString kName = QStringLiteral("liveRegion");
}

QWidget *Announcer::liveRegion(QWidget *window)
{
  QWidget *region = window->findChild<QWidget *>(kName, Qt::FindDirectChildrenOnly);
  if (!region) {
    region = new QWidget(window);
    region->setObjectName(kName);
    AccessibleRoles::setRole(region, QAccessible::AlertMessage);
    region->setAttribute(Qt::WA_TransparentForMouseEvents);
    region->setFocusPolicy(Qt::NoFocus);
    // One transparent pixel: it paints nothing, and a screen reader counts it as showing.
    region->setGeometry(0, 0, 1, 1);
    region->hide();
  }
  return region;
}

void Announcer::say(QWidget *from, const QString &text)
{
  if (!from || text.trimmed().isEmpty()) return;
  QWidget *region = liveRegion(from->window());
  // Shown anew for every announcement: AT-SPI readers speak an alert as it shows; Windows'
  // readers take the alert event.
  region->hide();
  region->setAccessibleName(text);
  region->show();
  QAccessibleEvent alert(region, QAccessible::Alert);
  QAccessible::updateAccessibility(&alert);
  // Qt 6.4 passes no alert on to Windows' UI Automation: the system is told directly. Only a
  // window of the system's own platform plugin has a native handle (not the tests' offscreen one).
  QWindow *window = region->window()->windowHandle();
  if (window && QGuiApplication::platformName() == QLatin1String("windows")) ScreenReader::announce(window->winId(), text);
}
