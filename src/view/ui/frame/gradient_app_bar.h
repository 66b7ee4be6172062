#pragma once

#include <QWidget>

class Navigator;
class QHBoxLayout;
class QLabel;
class QToolButton;

// The header bar a page puts above its content: a centred one-line title on the brand
// gradient, 56 pixels high (not scaled), a back arrow at the left whenever the page's route
// can go back, and an optional bottom part under the title row.
class GradientAppBar : public QWidget
{
  Q_OBJECT
public:
  explicit GradientAppBar(const QString &title, QWidget *bottom = nullptr, QWidget *parent = nullptr);

  QToolButton *backButton() const { return _back; }
  // Puts a tool button at the right end of the title row, after those added before, in the bar's
  // look (a symbol tinted in the bar's text colour, its hover fill).
  void addAction(QToolButton *button);
  QString title() const { return _titleText; }

  // Its rules in the application's sheet: the title and the tool buttons, in the standard look.
  static QString sheetRules();

protected:
  void paintEvent(QPaintEvent *event) override;
  void showEvent(QShowEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  Navigator *_navigator() const;

  QString _titleText;
  QLabel *_title;
  QToolButton *_back;
  bool _backKeys = false; // Alt+Left and Escape made
  QHBoxLayout *_actions;
};
