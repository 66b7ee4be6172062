#pragma once

#include <QWidget>

#include <optional>

#include "page/about_style.h"

class PageContext;
class QLabel;
class QPushButton;
class CardButton;

// "/about": the application card (icon, name, version line), the update card that starts a
// manual update check, and the privacy and terms links of the product web site.
class AboutPage : public QWidget
{
  Q_OBJECT
public:
  explicit AboutPage(PageContext &app, QWidget *parent = nullptr);

  QString versionLine() const;
  CardButton *updateCard() const { return _update; }
  QPushButton *privacyLink() const { return _privacy; }
  QPushButton *termsLink() const { return _terms; }

  // "v" + version name + " (" + version code + ")".
  static QString versionText(const QString &versionName, std::optional<qint64> versionCode);
  // Its rules in the application's sheet: the links at the foot.
  static QString sheetRules();

private:
  QWidget *_appCard();
  CardButton *_updateCard();
  QPushButton *_linkText(const QString &text, const QString &page);

  PageContext &_app;
  AboutStyle _style;
  QLabel *_version = nullptr;
  CardButton *_update = nullptr;
  QPushButton *_privacy = nullptr;
  QPushButton *_terms = nullptr;
};
