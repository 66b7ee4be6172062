#pragma once

#include <QWidget>

// The page of a route whose real page is still to come: its title on the page background.
class PlaceholderPage : public QWidget
{
  Q_OBJECT
public:
  explicit PlaceholderPage(const QString &title, QWidget *parent = nullptr);
};
