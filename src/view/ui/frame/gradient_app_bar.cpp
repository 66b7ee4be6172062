/*
 * Draws a page's header on the brand gradient: a Back button, a title cut to fit, action buttons
 * at the right and an optional widget below. What depends on the surroundings waits for showEvent,
 * since the bar's ancestors may not be in place during construction: it installs the Back keys
 * once and decides at each show whether Back is visible. The button and the keys share one path,
 * as the keys click the button, which pops the nearest Navigator above the bar.
 */
#include "ui/frame/gradient_app_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "l10n/texts.h"
#include "ui/frame/bar_style.h"
#include "ui/frame/navigator.h"
#include "ui/kit/app_sheet.h"
#include "ui/kit/app_style.h"
#include "ui/kit/scale.h"

namespace {
constexpr int kTitleRow = 56;
constexpr int kBackSlot = 56;
constexpr char kTitleTone[] = "appBarTitle";
} // namespace

GradientAppBar::GradientAppBar(const QString &title, QWidget *bottom, QWidget *parent)
    : QWidget(parent), _titleText(title), _title(new QLabel(this)), _back(new QToolButton(this)), _actions(new QHBoxLayout())
{
  setObjectName(QStringLiteral("gradientAppBar"));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto *row = new QHBoxLayout();
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  _back->setFixedSize(kBackSlot, kTitleRow);
  _back->setText(QStringLiteral("←"));
  _back->setToolTip(Texts::current().back());
  _back->setAccessibleName(Texts::current().back());
  _back->setCursor(Qt::PointingHandCursor);
  _back->setFont(Scale::font(29));
  _back->hide();
  connect(_back, &QToolButton::clicked, this, [this] {
    if (Navigator *navigator = _navigator()) navigator->pop();
  });
  row->addWidget(_back);
  row->addSpacing(16);
  _title->setAlignment(Qt::AlignCenter);
  _title->setFont(Scale::font(24, QFont::DemiBold));
  AppSheet::setTone(_title, kTitleTone);
  // With the Ignored policy below, this lets the title shrink under its text's width, so a long
  // title doesn't force the bar wider. The event filter then cuts the text to fit.
  _title->setMinimumWidth(1);
  _title->setText(_titleText);
  _title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  _title->installEventFilter(this);
  row->addWidget(_title, 1);
  row->addSpacing(16);
  _actions->setContentsMargins(0, 0, 0, 0);
  _actions->setSpacing(0);
  _actions->addSpacing(kBackSlot); // keeps the title centred while there are no actions
  row->addLayout(_actions);
  auto *titleRow = new QWidget(this);
  titleRow->setFixedHeight(kTitleRow);
  titleRow->setLayout(row);
  column->addWidget(titleRow);
  if (bottom) {
    // The bar becomes the parent and so deletes the widget with itself.
    bottom->setParent(this);
    column->addWidget(bottom);
  }
}

void GradientAppBar::addAction(QToolButton *button)
{
  // Only the first action finds the placeholder space alone in the row and removes it; later calls
  // find a button there.
  if (_actions->count() == 1 && _actions->itemAt(0)->spacerItem()) delete _actions->takeAt(0);
  button->setParent(this);
  button->setFixedSize(Scale::w(52), kTitleRow);
  const int iconSize = Scale::w(BarStyle::appBar().iconSize);
  button->setIconSize(QSize(iconSize, iconSize));
  button->setCursor(Qt::PointingHandCursor);
  _actions->addWidget(button);
}

void GradientAppBar::showEvent(QShowEvent *event)
{
  QWidget::showEvent(event);
  if (!_backKeys) {
    // Alt+Left and Escape go back wherever the focus is in the page's frame (the menu too), never
    // from inside a dialog: that is not part of the frame, and takes its own Escape.
    QWidget *frame = this;
    // Climbs to the ancestor named pcLayout, or failing that to the topmost one below the window.
    // With no such ancestor the bar itself holds the shortcuts.
    for (QWidget *w = parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
      frame = w;
      if (w->objectName() == QLatin1String("pcLayout")) break;
    }
    for (const QKeySequence &keys : {QKeySequence(Qt::ALT | Qt::Key_Left), QKeySequence(Qt::Key_Escape)}) {
      auto *shortcut = new QShortcut(keys, frame);
      shortcut->setContext(Qt::WidgetWithChildrenShortcut);
      connect(shortcut, &QShortcut::activated, this, [this] {
        // isVisible is also false while an ancestor is hidden, so a bar on a hidden page ignores
        // the keys, as does one with nothing to go back to.
        if (_back->isVisible()) _back->click();
      });
    }
    _backKeys = true;
  }
  // The page can go back when it is not the bottom of the window's history.
  const Navigator *navigator = _navigator();
  const bool canGoBack = navigator && navigator->canPop();
  _back->setVisible(canGoBack);
}

bool GradientAppBar::eventFilter(QObject *watched, QEvent *event)
{
  // One line, cut with an ellipsis to the room the title has once laid out.
  if (watched == _title && event->type() == QEvent::Resize) {
    // Cuts from the full _titleText, not from the label's present text, so a wider bar brings the
    // lost letters back. Widths under 10 count as 10.
    _title->setText(QFontMetrics(_title->font()).elidedText(_titleText, Qt::ElideRight, std::max(10, _title->width())));
  }
  return QWidget::eventFilter(watched, event);
}

void GradientAppBar::paintEvent(QPaintEvent *)
{
  QPainter painter(this);
  painter.fillRect(rect(), AppStyle::brandGradient(rect(), Qt::Horizontal));
}

// Searched afresh at each call, so a bar moved to another parent finds the right one; null when no
// ancestor is a Navigator, and callers then offer no way back.
Navigator *GradientAppBar::_navigator() const
{
  // The navigator whose history holds the page the bar sits on.
  for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
    if (auto *navigator = qobject_cast<Navigator *>(w)) return navigator;
  }
  return nullptr;
}

QString GradientAppBar::sheetRules()
{
  const BarStyle style = BarStyle::appBar();
  return AppSheet::toneRule(kTitleTone, style.text) +
         AppSheet::rule(QStringLiteral("#gradientAppBar QToolButton { color: TEXT; border: none; background: transparent; }"
                                       "#gradientAppBar QToolButton:hover, #gradientAppBar QToolButton:focus { background: HOVER; }"),
                        {{"TEXT", AppStyle::css(style.text)}, {"HOVER", AppStyle::css(style.buttonHover)}});
}
