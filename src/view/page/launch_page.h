#pragma once

#include <QWidget>

class UiHost;

// The first page after start, on the brand gradient without the frame: the application mark
// and the slogan. One second after it is first shown it replaces the whole history by "/home".
class LaunchPage : public QWidget
{
  Q_OBJECT
public:
  explicit LaunchPage(UiHost &ui, int delayMs = 1000, QWidget *parent = nullptr);

protected:
  void paintEvent(QPaintEvent *event) override;
  void showEvent(QShowEvent *event) override;

private:
  UiHost &_ui;
  int _delayMs;
  bool _started = false;
};
