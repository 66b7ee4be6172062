#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

// Takes the addresses the client hands to the browser, instead of a browser, while it lives.
class BrowserStandIn : public QObject
{
  Q_OBJECT
public:
  BrowserStandIn()
  {
    QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "open");
  }
  ~BrowserStandIn() override
  {
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  }

  QList<QUrl> opened;

public Q_SLOTS:
  void open(const QUrl &url) { opened << url; }
};
