/*
 * Lays out the top bar and turns presses on its free area into window moves. A left press in the
 * drag area first asks the window system to do the move; if that fails, the press records where
 * the window was grabbed, each mouse move repositions the window from that point, and the release
 * ends the drag. The support button only calls the function it was given, and the window buttons
 * run their own actions.
 */
#include "ui/frame/top_bar_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QWindow>

#include "l10n/texts.h"
#include "ui/kit/app_sheet.h"
#include "ui/kit/app_style.h"
#include "ui/kit/scale.h"
#include "ui/kit/svg_icon.h"

namespace {
constexpr char kTitleTone[] = "topBarTitle";
} // namespace

TopBarView::TopBarView(WindowButtons::Actions windowActions, std::function<void()> openSupport, const BarStyle &style, QWidget *parent)
    : QWidget(parent), _support(new QToolButton(this)), _buttons(new WindowButtons(std::move(windowActions), this))
{
  setObjectName(QStringLiteral("topBar"));
  setFixedHeight(Scale::h(60));

  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(Scale::w(16), 0, 0, 0);
  row->setSpacing(0);

  const int supportSize = Scale::w(style.iconSize);
  _support->setIcon(QIcon(SvgIcon::pixmap(QStringLiteral("icon_service"), QSize(supportSize, supportSize), style.text)));
  _support->setIconSize(QSize(supportSize, supportSize));
  _support->setAutoRaise(true);
  _support->setCursor(Qt::PointingHandCursor);
  _support->setToolTip(Texts::current().menuService());
  _support->setAccessibleName(Texts::current().menuService());
  _support->setObjectName(QStringLiteral("topBarSupport"));
  // An empty function is allowed: calling it unchecked would throw, so the button then does
  // nothing.
  connect(_support, &QToolButton::clicked, this, [openSupport] {
    if (openSupport) openSupport();
  });
  row->addWidget(_support, 0, Qt::AlignVCenter);
  row->addStretch(1);

  auto *logo = new QLabel(this);
  logo->setObjectName(QStringLiteral("topBarLogo"));
  const int logoSize = Scale::w(36);
  logo->setPixmap(SvgIcon::pixmap(QStringLiteral("icon_logo"), QSize(logoSize, logoSize)));
  // Lets a press on the logo reach the bar, so the window can be dragged by it; the name label
  // does the same.
  logo->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(logo, 0, Qt::AlignVCenter);
  row->addSpacing(Scale::w(10));
  auto *name = new QLabel(Texts::current().appName(), this);
  name->setObjectName(QStringLiteral("topBarTitle"));
  name->setFont(Scale::font(26, QFont::Bold));
  AppSheet::setTone(name, kTitleTone);
  name->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(name, 0, Qt::AlignVCenter);
  // This stretch and the one before the logo share the spare width equally, so the centre holds
  // only if both ends are equally wide. With 92 pixels of buttons, a scale of 1 and an icon of,
  // say, 28, the spacing adds 92 - 16 - 28 = 48.
  row->addStretch(1);
  // Keeps the logo and name centred on the bar: the buttons' width balanced on the left.
  row->insertSpacing(1, std::max(0, _buttons->sizeHint().width() - Scale::w(16) - supportSize));
  row->addWidget(_buttons, 0, Qt::AlignTop);

  AppStyle::applyShadow(this, style.shadow);
}

bool TopBarView::isDragArea(const QPoint &pos) const
{
  // At scale 1 a bar 800 wide drags from x = 0 to 679.
  return rect().contains(pos) && pos.x() < width() - Scale::w(120);
}

void TopBarView::paintEvent(QPaintEvent *)
{
  QPainter painter(this);
  painter.fillRect(rect(), AppStyle::brandGradient(rect(), Qt::Horizontal));
}

void TopBarView::mousePressEvent(QMouseEvent *event)
{
  if (event->button() != Qt::LeftButton || !isDragArea(event->position().toPoint())) {
    QWidget::mousePressEvent(event);
    return;
  }
  // The window system moves the window where it can (Wayland allows nothing else); otherwise
  // the window follows the pointer.
  if (QWindow *handle = window()->windowHandle(); handle && handle->startSystemMove()) return;
  _dragging = true;
  // Measured from the frame's corner because move() places the frame too. A press at (500, 300) on
  // a window at (400, 280) stores (100, 20); a pointer at (520, 310) then puts the window at (420,
  // 290).
  _grab = event->globalPosition().toPoint() - window()->frameGeometry().topLeft();
}

void TopBarView::mouseMoveEvent(QMouseEvent *event)
{
  if (_dragging) window()->move(event->globalPosition().toPoint() - _grab);
}

void TopBarView::mouseReleaseEvent(QMouseEvent *event)
{
  _dragging = false;
  QWidget::mouseReleaseEvent(event);
}

QString TopBarView::sheetRules()
{
  // The sheet uses the standard style, so a style passed to the constructor changes only the icon
  // and the shadow.
  const BarStyle style = BarStyle::topBar();
  return AppSheet::toneRule(kTitleTone, style.text) +
         AppSheet::rule(
             QStringLiteral("#topBar QToolButton#topBarSupport { border: none; background: transparent; border-radius: ROUND; }"
                            "#topBar QToolButton#topBarSupport:hover, #topBar QToolButton#topBarSupport:focus { background: HOVER; }"),
             {{"ROUND", AppSheet::px(5)}, {"HOVER", AppStyle::css(style.buttonHover)}});
}
