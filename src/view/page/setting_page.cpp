/*
 * Shows the settings as rows whose contents come from the controllers, and turns presses into
 * calls on them. Changes travel one way: a press starts a handler or a detached coroutine, that
 * calls a controller, and the controller's changed signal brings _refresh to rewrite the rows. The
 * two coroutines take what they need from the page before they first suspend, because the page may
 * be gone when the user answers. The switch rows exist only where there is a launch controller.
 */
#include "page/setting_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "common/detached_task.h"
#include "control/base_url_check.h"
#include "control/launch_logic.h"
#include "control/locale_logic.h"
#include "l10n/texts.h"
#include "page/settings_style.h"
#include "page/switch_row.h"
#include "page/switch_row_style.h"
#include "ui/kit/app_sheet.h"
#include "ui/kit/app_style.h"
#include "ui/kit/card_button.h"
#include "ui/kit/page_context.h"
#include "ui/kit/scale.h"
#include "ui/kit/svg_icon.h"
#include "ui/kit/ui_host.h"
#include "ui/kit/ui_log.h"
#include "ui/overlay/overlay_host.h"

SettingPage::SettingPage(PageContext &app, QWidget *parent) : QWidget(parent), _app(app)
{
  setObjectName(QStringLiteral("settingPage"));
  AppStyle::fillBackground(this, AppStyle::settingsBackground);

  const Texts &s = Texts::current();
  const SettingsStyle style = SettingsStyle::standard();
  auto *column = new QVBoxLayout(this);
  const int padding = Scale::w(style.padding);
  column->setContentsMargins(padding, padding, padding, padding);
  column->setSpacing(Scale::w(style.rowGap));
  // _row creates the value label and hands it back through its second argument; the label stays
  // empty until _refresh.
  _languageRow = _row(s.language(), _languageValue);
  _backupRow = _row(s.backUpAddress(), _backupValue);
  column->addWidget(_languageRow, 0, Qt::AlignHCenter);
  column->addWidget(_backupRow, 0, Qt::AlignHCenter);
  // With no launch controller both switch rows stay null, so callers of their accessors must
  // check.
  if (_app.launchLogic()) {
    _startAtLoginRow = new SwitchRow(s.startAtLogin(), s.startAtLoginDesc(), SwitchRowStyle::standard(), this);
    _connectAtStartRow = new SwitchRow(s.connectAtStart(), s.connectAtStartDesc(), SwitchRowStyle::standard(), this);
    for (SwitchRow *row : {_startAtLoginRow, _connectAtStartRow}) {
      row->setFixedSize(Scale::w(style.rowWidth), Scale::w(style.rowHeight));
      column->addWidget(row, 0, Qt::AlignHCenter);
    }
    connect(_startAtLoginRow, &SwitchRow::toggleRequested, this, &SettingPage::_toggleStartAtLogin);
    connect(_connectAtStartRow, &SwitchRow::toggleRequested, this, &SettingPage::_toggleConnectAtStart);
    // Connected before the read below, so a change it reports reaches _refresh; the labels and
    // switch rows that _refresh writes already exist here.
    connect(_app.launchLogic(), &LaunchLogic::changed, this, &SettingPage::_refresh);
    // The entry may have been changed by hand since the page was last open.
    _app.launchLogic()->readStartAtLogin();
  }
  column->addStretch(1);

  connect(_languageRow, &CardButton::clicked, this, [this] { runDetached(lcUi, "choosing the language", _chooseLanguage()); });
  connect(_backupRow, &CardButton::clicked, this, [this] { runDetached(lcUi, "editing the backup address", _editBackup()); });
  connect(_app.localeLogic(), &LocaleLogic::changed, this, &SettingPage::_refresh);
  connect(_app.baseUrlCheck(), &BaseUrlCheck::changed, this, &SettingPage::_refresh);
  _refresh();
}

// Builds one card and returns its value label through the reference. The texts take the stretch,
// which keeps the arrow at the right edge.
CardButton *SettingPage::_row(const QString &title, QLabel *&value)
{
  const SettingsStyle style = SettingsStyle::standard();
  auto *card = new CardButton(AppStyle::sectionCard(style.rowRadius), this);
  card->setFixedSize(Scale::w(style.rowWidth), Scale::w(style.rowHeight));
  card->setAccessibleName(title);
  auto *row = new QHBoxLayout(card);
  row->setContentsMargins(Scale::margins(style.rowPadding));
  auto *texts = new QVBoxLayout();
  texts->setSpacing(0);
  auto *heading = new QLabel(title, card);
  heading->setFont(Scale::font(style.nameFont, QFont::DemiBold));
  AppSheet::setTone(heading, AppSheet::Tone::primary);
  value = new QLabel(card);
  value->setFont(Scale::font(style.valueFont));
  AppSheet::setTone(value, AppSheet::Tone::secondary);
  texts->addWidget(heading);
  texts->addWidget(value);
  row->addLayout(texts, 1);
  auto *arrow = new QLabel(card);
  const int arrowSize = Scale::w(AppStyle::cardRow().arrowSize);
  arrow->setPixmap(SvgIcon::pixmap(QStringLiteral("icon_right"), QSize(arrowSize, arrowSize)));
  row->addWidget(arrow, 0, Qt::AlignVCenter);
  return card;
}

QString SettingPage::languageValue() const
{
  return _languageValue->text();
}

// This is the text on screen: with no backup address it returns the prompt, not an empty string.
QString SettingPage::backupValue() const
{
  return _backupValue->text();
}

void SettingPage::_refresh()
{
  const Texts &s = Texts::current();
  // Any code other than "en" is shown as Chinese.
  _languageValue->setText(_app.localeLogic()->code() == QLatin1String("en") ? s.langEnglish() : s.langChinese());
  const QString backup = _app.baseUrlCheck()->backUpDomain();
  _backupValue->setText(backup.isEmpty() ? s.enterIp() : backup);
  _languageRow->setAccessibleDescription(_languageValue->text());
  _backupRow->setAccessibleDescription(_backupValue->text());
  // Tests the same condition under which the constructor made the switch rows, so null rows are
  // never touched.
  if (LaunchLogic *launch = _app.launchLogic()) {
    _startAtLoginRow->setOn(launch->startAtLogin());
    _connectAtStartRow->setOn(launch->connectAtStart());
  }
}

void SettingPage::_toggleStartAtLogin()
{
  LaunchLogic *launch = _app.launchLogic();
  // The new value is the opposite of the controller's, not of the row's. The handler leaves the
  // row alone; _refresh sets it. The controller needs no null check, as the row that sends this
  // signal is made only when it exists.
  if (!launch->setStartAtLogin(!launch->startAtLogin())) _app.ui().toast(Texts::current().startAtLoginFailed());
}

void SettingPage::_toggleConnectAtStart()
{
  LaunchLogic *launch = _app.launchLogic();
  launch->setConnectAtStart(!launch->connectAtStart());
}

QCoro::Task<> SettingPage::_chooseLanguage()
{
  const Texts &s = Texts::current();
  QString title = s.language();
  QStringList actions{s.langChinese(), s.langEnglish()};
  QString cancel = s.cancel();
  PageContext &app = _app; // outlives the page, which a language change may rebuild
  // The order must match that of actions above, since the sheet's answer is used as an index here:
  // 0 is Chinese and "cn", 1 is English and "en".
  static const QStringList codes{QStringLiteral("cn"), QStringLiteral("en")};
  // A code outside the list gives -1, so no entry is named as the current one.
  const int current = int(codes.indexOf(app.localeLogic()->code()));
  const int chosen = co_await app.overlay().actionSheet(std::move(title), std::move(actions), std::move(cancel), current);
  // An answer outside the list, such as a negative one, leaves the language as it is. Only app and
  // codes are used after the wait, not the page.
  if (chosen >= 0 && chosen < codes.size()) app.localeLogic()->setCode(codes[chosen]);
}

QCoro::Task<> SettingPage::_editBackup()
{
  PageContext &app = _app; // outlives the page, which a language change may rebuild
  QString text = app.baseUrlCheck()->backUpDomain();
  for (;;) {
    // Fetched again on each round, because the language may change while a dialog is open.
    const Texts &s = Texts::current();
    AppDialog::Options options;
    options.title = s.backup();
    options.textInput = true;
    options.hint = s.ip();
    options.text = text;
    options.okText = s.confirm();
    options.cancelText = s.cancel();
    // The typed text comes back through &text. That variable lives in the coroutine's frame, so
    // the pointer stays valid while suspended, and after a refusal the next round shows what was
    // typed, untrimmed.
    const int result = co_await app.overlay().dialog(std::move(options), &text);
    // Any result but accepted ends the edit with the stored address unchanged.
    if (result != AppDialog::accepted) co_return;
    // An empty text clears the backup address; normalising it is the controller's. An address
    // that is not https is refused: say why, then give the typed text back to mend.
    if (app.baseUrlCheck()->setBackUpDomain(text.trimmed())) co_return;
    AppDialog::Options refusal;
    refusal.title = Texts::current().backup();
    refusal.content = Texts::current().backupNeedsHttps();
    refusal.okText = Texts::current().confirm();
    // Waits until the refusal is closed before the loop opens the input again; its result does not
    // matter.
    co_await app.overlay().dialog(std::move(refusal));
  }
}

QString SettingPage::sheetRules()
{
  return SwitchRow::sheetRules();
}
