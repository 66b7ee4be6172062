#include "ui/placeholder_page.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/app_style.h"
#include "ui/scale.h"

PlaceholderPage::PlaceholderPage(const QString &title, QWidget *parent) : QWidget(parent)
{
  setObjectName(QStringLiteral("placeholderPage"));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, AppStyle::pageBackground);
  setPalette(palette);
  auto *column = new QVBoxLayout(this);
  auto *label = new QLabel(title, this);
  label->setObjectName(QStringLiteral("pageTitle"));
  label->setAlignment(Qt::AlignCenter);
  label->setFont(Scale::font(30, QFont::DemiBold));
  label->setStyleSheet(QStringLiteral("color: %1;").arg(AppStyle::textSecondary.name()));
  column->addWidget(label);
}
