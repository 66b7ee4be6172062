#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

class CardButton;
class PageContext;
class QLabel;
class SwitchRow;

// "/setting": the interface language and the backup API address, each a card with its title,
// its value in grey and an arrow (the language opens an action sheet, the address a dialog);
// under them two switches, start at login and connect at start.
class SettingPage : public QWidget
{
  Q_OBJECT
public:
  explicit SettingPage(PageContext &app, QWidget *parent = nullptr);

  // Its rules in the application's sheet: its switch rows'.
  static QString sheetRules();

  CardButton *languageRow() const { return _languageRow; }
  CardButton *backupRow() const { return _backupRow; }
  SwitchRow *startAtLoginRow() const { return _startAtLoginRow; }
  SwitchRow *connectAtStartRow() const { return _connectAtStartRow; }
  QString languageValue() const;
  QString backupValue() const;

private:
  CardButton *_row(const QString &title, QLabel *&value);
  void _refresh();
  QCoro::Task<> _chooseLanguage();
  QCoro::Task<> _editBackup();
  void _toggleStartAtLogin();
  void _toggleConnectAtStart();

  PageContext &_app;
  CardButton *_languageRow = nullptr;
  CardButton *_backupRow = nullptr;
  QLabel *_languageValue = nullptr;
  QLabel *_backupValue = nullptr;
  SwitchRow *_startAtLoginRow = nullptr;
  SwitchRow *_connectAtStartRow = nullptr;
};
