#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

// Takes the addresses the client hands to the browser, and the folders it hands to the file
// manager (file: addresses), instead of either, while it lives.
class BrowserStandIn : public QObject
{
  Q_OBJECT
public:
  BrowserStandIn()
  {
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
  }
  ~BrowserStandIn() override
  {
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  }

  QList<QUrl> opened;

public Q_SLOTS:
  void open(const QUrl &url) { opened << url; }
};
