#pragma once

#include <QWidget>

// Stands in for the application root until it exists: the brand gradient in the main
// window's shape. Closing it quits.
class PlaceholderWindow : public QWidget
{
  Q_OBJECT
public:
  explicit PlaceholderWindow(QWidget *parent = nullptr);

protected:
  void closeEvent(QCloseEvent *event) override;
};
