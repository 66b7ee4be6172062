#pragma once

#include <QLocale>
#include <QObject>
#include <QString>

#include <functional>

// The interface language: "en" or "cn". Until the user chooses, it follows the system language,
// read anew each time, so the interface follows a change of the system language at its next
// rebuild; the choice is kept under "app_locale" in the preferences and wins at every later start.
class LocaleLogic : public QObject
{
  Q_OBJECT

public:
  using SystemLocale = std::function<QLocale()>;

  // The preferences store must be open. systemLocale gives the system's primary locale.
  explicit LocaleLogic(SystemLocale systemLocale = &QLocale::system, QObject *parent = nullptr);

  // The chosen code, or the one for the system language while there is no choice.
  QString code() const;
  // Chooses "en" or "cn", stores the choice and switches the texts; any other code is ignored.
  void setCode(const QString &code);
  // "en" for an English locale, "cn" for any other language.
  static QString resolvedFromDevice(const QLocale &locale);
  // The locale code of the toolkit for code(): "en" or "zh".
  QString materialLocale() const;

signals:
  void changed();

private:
  SystemLocale _systemLocale;
  QString _chosen; // "en", "cn", or empty while there is no choice
};
