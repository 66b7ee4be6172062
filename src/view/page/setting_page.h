#pragma once

#include <QWidget>

#include <qcoro/qcorotask.h>

class PageContext;
class QLabel;
class CardButton;

// "/setting": the interface language and the backup API address, each a card with its title,
// its value in grey and an arrow. The language opens an action sheet, the address a dialog.
class SettingPage : public QWidget
{
  Q_OBJECT
public:
  explicit SettingPage(PageContext &app, QWidget *parent = nullptr);

  CardButton *languageRow() const { return _languageRow; }
  CardButton *backupRow() const { return _backupRow; }
  QString languageValue() const;
  QString backupValue() const;

private:
  CardButton *_row(const QString &title, QLabel *&value);
  void _refresh();
  QCoro::Task<> _chooseLanguage();
  QCoro::Task<> _editBackup();

  PageContext &_app;
  CardButton *_languageRow = nullptr;
  CardButton *_backupRow = nullptr;
  QLabel *_languageValue = nullptr;
  QLabel *_backupValue = nullptr;
};
