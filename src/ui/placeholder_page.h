#pragma once

#include <QWidget>

class GradientAppBar;

// The page of a route whose real page is still to come: its title on the page background,
// under a GradientAppBar for the pages that will carry one.
class PlaceholderPage : public QWidget
{
  Q_OBJECT
public:
  explicit PlaceholderPage(const QString &title, bool withAppBar = false, QWidget *parent = nullptr);

  GradientAppBar *appBar() const { return _appBar; }

private:
  GradientAppBar *_appBar = nullptr;
};
