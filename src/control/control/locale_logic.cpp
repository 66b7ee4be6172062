#include "control/locale_logic.h"

#include <utility>

#include "l10n/l10n_log.h"
#include "l10n/texts.h"
#include "state/prefs_store.h"

namespace {

const QString kLocaleKey = QStringLiteral("app_locale");

bool isCode(const QString &code)
{
  return code == QLatin1String("en") || code == QLatin1String("cn");
}

} // namespace

LocaleLogic::LocaleLogic(SystemLocale systemLocale, QObject *parent) : QObject(parent), _systemLocale(std::move(systemLocale))
{
  const QString stored = PrefsStore::getString(kLocaleKey);
  if (isCode(stored))
    _chosen = stored;
  else if (!stored.isEmpty())
    qCDebug(lcL10n) << "ignoring the stored language" << stored;
  Texts::load(code());
}

QString LocaleLogic::code() const
{
  return _chosen.isEmpty() ? resolvedFromDevice(_systemLocale()) : _chosen;
}

void LocaleLogic::setCode(const QString &code)
{
  if (!isCode(code)) return;
  _chosen = code;
  PrefsStore::putString(kLocaleKey, code); // the write runs on; nothing here needs to wait for it
  // Switched before the notice, so whoever redraws on it reads the new texts.
  Texts::load(code);
  emit changed();
}

QString LocaleLogic::resolvedFromDevice(const QLocale &locale)
{
  // languageToCode gives the current code for a deprecated one ("iw" reads as "he").
  return QLocale::languageToCode(locale.language()).toLower() == QLatin1String("en") ? QStringLiteral("en") : QStringLiteral("cn");
}

QString LocaleLogic::materialLocale() const
{
  return code() == QLatin1String("en") ? QStringLiteral("en") : QStringLiteral("zh");
}
