/*
 * Fills a page with its title, centred in grey, below an optional app bar. The layout has no
 * margins, so the bar reaches the page's edges.
 */
#include "ui/placeholder_page.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/app_style.h"
#include "ui/gradient_app_bar.h"
#include "ui/scale.h"

PlaceholderPage::PlaceholderPage(const QString &title, bool withAppBar, QWidget *parent) : QWidget(parent)
{
  setObjectName(QStringLiteral("placeholderPage"));
  AppStyle::fillBackground(this, AppStyle::pageBackground);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // Without the bar, _appBar stays null, and so does what appBar() returns; callers have to test
  // it.
  if (withAppBar) {
    _appBar = new GradientAppBar(title, nullptr, AppStyle::appBar(), this);
    column->addWidget(_appBar);
  }
  // The title is shown here even when the bar carries it too.
  auto *label = new QLabel(title, this);
  label->setObjectName(QStringLiteral("pageTitle"));
  label->setAlignment(Qt::AlignCenter);
  label->setFont(Scale::font(30, QFont::DemiBold));
  label->setStyleSheet(QStringLiteral("color: %1;").arg(AppStyle::textSecondary.name()));
  column->addWidget(label);
}
