/*
 * Runs a covering widget from its opening to its single result. A subclass fills the card; open()
 * then places the layer and the card, shows them and gives the keyboard to ModalFocus. Clicks
 * beside the card, Escape and the subclass's buttons end in finish(), which returns the focus,
 * hides the layer, emits the result and schedules the deletion. An event filter on the window
 * keeps the layer and the card in step with its size. The style rules find a card by its object
 * name and its card property.
 */
#include "ui/overlay/modal_layer.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/kit/accessible_roles.h"
#include "ui/kit/app_sheet.h"
#include "ui/kit/app_style.h"
#include "ui/kit/scale.h"
#include "ui/kit/tab_stops.h"
#include "ui/overlay/modal_focus.h"

ModalLayer::ModalLayer(QWidget *window, bool dismissible, const DialogStyle &style)
    : QWidget(window), _style(style), _card(new QWidget(this)), _focus(new ModalFocus(this)), _dismissible(dismissible)
{
  setObjectName(QStringLiteral("modalLayer"));
  _card->setObjectName(QStringLiteral("dialogCard"));
  _card->setAttribute(Qt::WA_StyledBackground);
  // Lets the layer itself hold the focus when the card has no control to take it.
  setFocusPolicy(Qt::StrongFocus);
  // A dialog to assistive technology, named by its title (the subclass names it).
  AccessibleRoles::setRole(this, QAccessible::Dialog);
  hide();
  window->installEventFilter(this);
}

void ModalLayer::open()
{
  setGeometry(parentWidget()->rect());
  // The layer's own geometry has to be set first, because cardGeometry() works from its width()
  // and height().
  _card->setGeometry(cardGeometry());
  show();
  raise();
  QAccessibleEvent started(this, QAccessible::DialogStart);
  QAccessible::updateAccessibility(&started);
  // Comes after show(), since Qt does not move the focus to a hidden widget at once.
  _focus->take(initialFocus());
}

QWidget *ModalLayer::initialFocus() const
{
  const QList<QWidget *> stops = tabStops(_card);
  // Null makes ModalFocus::take() focus the layer itself, so Escape still arrives here.
  return stops.isEmpty() ? nullptr : stops.first();
}

void ModalLayer::finish(int result)
{
  // The layer lives on for a while after its end, so a second click or key could come here again;
  // the first result stands.
  if (_finished) return;
  _finished = true;
  _focus->release(); // before hiding, which would pass the focus on to whatever comes next
  QAccessibleEvent ended(this, QAccessible::DialogEnd);
  QAccessible::updateAccessibility(&ended);
  hide();
  emit finished(result);
  // Deferred, because finish() is often called from a handler of the layer or of one of its
  // buttons, which must outlive the call.
  deleteLater();
}

QRect ModalLayer::cardGeometry() const
{
  // A fixed width sets the card's minimum and maximum to the same value, so these two bounds
  // enforce it whatever the hint says.
  QSize size = _card->sizeHint().expandedTo(_card->minimumSize()).boundedTo(_card->maximumSize());
  size.setWidth(std::min(size.width(), width()));
  // Wrapped text needs more height in a narrower card, so the height is worked out again for the
  // width actually granted.
  if (_card->hasHeightForWidth()) size.setHeight(std::max(size.height(), _card->heightForWidth(size.width())));
  // Never taller than the window (less a margin): what does not fit scrolls inside the card,
  // and its buttons stay in view. The card's own minimum still holds in a tiny window.
  const int margin = Scale::h(24);
  // With a margin of 24 and a window 600 high, a card that wants 900 gets 552; a minimum hint of
  // 580 would win over that.
  size.setHeight(std::max(std::min(size.height(), height() - 2 * margin), _card->minimumSizeHint().height()));
  // The lower limit of 0 keeps the top of a card taller than the window in view: 340 in a window
  // of 300 gives 0, not -20.
  return QRect(QPoint((width() - size.width()) / 2, std::max(0, (height() - size.height()) / 2)), size);
}

void ModalLayer::paintEvent(QPaintEvent *)
{
  QPainter painter(this);
  painter.fillRect(rect(), _style.scrim);
}

void ModalLayer::mousePressEvent(QMouseEvent *event)
{
  event->accept();
  // Presses that the card's widgets leave unhandled arrive here too, hence the test of the
  // position.
  if (_dismissible && !_card->geometry().contains(event->position().toPoint())) finish(dismissed);
}

void ModalLayer::keyPressEvent(QKeyEvent *event)
{
  if (event->key() == Qt::Key_Escape) {
    // A dismissible layer gives dismissed even if the subclass has an escapeResult(); that one is
    // asked only when the layer is not dismissible.
    if (_dismissible) {
      finish(dismissed);
    } else if (const std::optional<int> result = escapeResult()) {
      finish(*result);
    }
    // Escape stops here even when it ends nothing, so it does not travel on to the window.
    return;
  }
  QWidget::keyPressEvent(event);
}

bool ModalLayer::eventFilter(QObject *watched, QEvent *event)
{
  // A hidden layer can skip this, since open() sets both geometries afresh.
  if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) {
    setGeometry(parentWidget()->rect());
    _card->setGeometry(cardGeometry());
  }
  return QWidget::eventFilter(watched, event);
}

QString ModalLayer::dialogCardSelector()
{
  return QStringLiteral("#dialogCard[card=\"dialog\"]");
}

QString ModalLayer::sheetRules()
{
  using AppSheet::px;
  // The rules are built from the standard style: a style passed to one layer's constructor changes
  // its scrim but not the look of its card here.
  const DialogStyle style = DialogStyle::standard();
  return AppSheet::rule(
      QStringLiteral(
          // A dialog: a white card, its fields and buttons in the accent colour, OK filled.
          "DIALOG { background: CARD; border-radius: RADIUS; }"
          "DIALOG #dialogTitle { color: PRIMARY; }"
          "DIALOG #dialogContent { color: SECONDARY; }"
          "DIALOG QLineEdit { border: 1px solid FIELD; border-radius: SMALL; padding: PAD; color: PRIMARY; background: CARD; }"
          "DIALOG QLineEdit:focus { border-color: ACCENT; }"
          "DIALOG QPushButton { border: none; border-radius: SMALL; padding: PAD WIDE; color: ACCENT; background: transparent; }"
          "DIALOG QPushButton:hover, DIALOG QPushButton:focus { background: WASH; }"
          "DIALOG QPushButton#okButton { color: ONACCENT; background: ACCENT; }"
          "DIALOG QPushButton#okButton:hover, DIALOG QPushButton#okButton:focus { background: HOVER; }"
          // An action sheet: a white group of rows, and the cancel row apart.
          "SHEET { background: transparent; }"
          "SHEET #sheetGroup { background: CARD; border-radius: RADIUS; }"
          "SHEET #sheetTitle { color: SECONDARY; padding: ROW; }"
          "SHEET QPushButton { border: none; border-top: 1px solid DIVIDER; padding: ROW; color: ACCENT; background: CARD; }"
          "SHEET QPushButton:hover, SHEET QPushButton:focus { background: ROWTINT; }"
          "SHEET QPushButton#sheetCancel { border: none; border-radius: RADIUS; font-weight: 600; }"),
      {
          {"RADIUS", px(style.radius)},
          {"SMALL", px(style.smallRadius)},
          {"PAD", px(10)},
          {"WIDE", px(22)},
          {"ROW", px(18)},
          {"PRIMARY", AppStyle::css(style.title)},
          {"SECONDARY", AppStyle::css(style.content)},
          {"ONACCENT", AppStyle::css(style.onAccent)},
          {"ACCENT", AppStyle::css(style.accent)},
          {"FIELD", AppStyle::css(style.fieldBorder)},
          {"HOVER", AppStyle::css(style.accentHover)},
          {"WASH", AppStyle::css(style.accentWash)},
          {"DIVIDER", AppStyle::css(style.rowDivider)},
          {"ROWTINT", AppStyle::css(style.rowHover)},
          {"CARD", AppStyle::css(style.card)},
          {"DIALOG", dialogCardSelector()},
          {"SHEET", QStringLiteral("#dialogCard[card=\"sheet\"]")},
      });
}
