#pragma once

#include <QWidget>

class PageContext;
class QPushButton;
class ReportLauncher;
class Spinner;

// "/vpnLog": the feedback card. A centred card (at most 440 units wide) with the feedback icon,
// its title and text, and a full-width button that sends the log; while a report is under way
// the button is disabled and shows a spinner instead of its label.
class VpnLogPage : public QWidget
{
  Q_OBJECT
public:
  explicit VpnLogPage(PageContext &app, QWidget *parent = nullptr);

  // Its rules in the application's sheet: the report button, in the brand blue of a page's main action.
  static QString sheetRules();

  QPushButton *reportButton() const { return _button; }
  bool isSubmitting() const;

private:
  void _showSubmitting(bool submitting);

  QPushButton *_button;
  Spinner *_spinner;
  ReportLauncher *_launcher;
};
