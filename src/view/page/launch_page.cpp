/*
 * Shows the mark and the slogan centred on the brand gradient, then hands over to the home page.
 * The first show event starts a single timer, and when it fires the whole route history is reset
 * to home.
 */
#include "page/launch_page.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "l10n/texts.h"
#include "page/launch_style.h"
#include "ui/kit/app_sheet.h"
#include "ui/kit/app_style.h"
#include "ui/kit/route_names.h"
#include "ui/kit/scale.h"
#include "ui/kit/svg_icon.h"
#include "ui/kit/ui_host.h"

LaunchPage::LaunchPage(UiHost &ui, int delayMs, QWidget *parent) : QWidget(parent), _ui(ui), _delayMs(delayMs)
{
  setObjectName(QStringLiteral("launchPage"));
  const LaunchStyle style = LaunchStyle::standard();
  auto *column = new QVBoxLayout(this);
  // Equal stretches above and below keep the mark and the slogan in the middle at any window
  // height.
  column->addStretch(1);
  auto *mark = new QLabel(this);
  mark->setObjectName(QStringLiteral("launchMark"));
  mark->setPixmap(SvgIcon::pixmap(QStringLiteral("icon_m"), QSize(Scale::w(style.markWidth), Scale::w(style.markHeight))));
  mark->setAlignment(Qt::AlignCenter);
  column->addWidget(mark);
  column->addSpacing(Scale::w(style.sloganGap));
  auto *slogan = new QLabel(Texts::current().slogan(), this);
  slogan->setObjectName(QStringLiteral("slogan"));
  QFont font = Scale::font(style.sloganFont, QFont::Medium);
  font.setLetterSpacing(QFont::AbsoluteSpacing,
                        Scale::w(Texts::localeName() == QLatin1String("en") ? style.latinLetterSpacing : style.cjkLetterSpacing));
  slogan->setFont(font);
  AppSheet::setTone(slogan, AppSheet::Tone::onBrand);
  slogan->setAlignment(Qt::AlignCenter);
  column->addWidget(slogan);
  column->addStretch(1);
}

void LaunchPage::showEvent(QShowEvent *event)
{
  QWidget::showEvent(event);
  // A widget gets a show event each time it is shown again; without this flag every one would
  // start another timer and another reset.
  if (_started) return;
  _started = true;
  QPointer<LaunchPage> self(this);
  QTimer::singleShot(_delayMs, this, [self] {
    if (self) self->_ui.resetToRoute(RouteName::home); // no way back here
  });
}

void LaunchPage::paintEvent(QPaintEvent *)
{
  QPainter painter(this);
  // The gradient is laid over the whole widget, not the part being repainted, so a partial repaint
  // matches what is already on screen.
  painter.fillRect(rect(), AppStyle::brandGradient(rect(), Qt::Vertical));
}
