/*
 * Draws a gradient card with a title and a close button inside a window whose margins leave room
 * around the card. The button calls close(), which arrives at closeEvent() like other close
 * requests, so they all end in exitApp().
 */
#include "app/placeholder_window.h"

#include <QCloseEvent>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/window_setup.h"
#include "common/exit_app.h"

PlaceholderWindow::PlaceholderWindow(QWidget *parent) : QWidget(parent)
{
  WindowSetup::apply(this);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(12, 12, 12, 12); // room for the shadow inside the transparent window
  auto *card = new QWidget(this);
  card->setObjectName(QStringLiteral("card"));
  // The #card selector keeps the gradient and the rounded corners on the card itself; without it
  // the label and the button inside would take them too.
  card->setStyleSheet(QStringLiteral("#card { border-radius: 12px; background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #0075F8, stop:1 #2EB7FF); }"
                                     "QLabel { color: white; }"
                                     "QPushButton { color: white; background: transparent; border: none; font-size: 16px; }"));
  auto *shadow = new QGraphicsDropShadowEffect(card);
  shadow->setBlurRadius(16);
  shadow->setOffset(0, 2);
  shadow->setColor(QColor(0, 0, 0, 90));
  card->setGraphicsEffect(shadow);
  outer->addWidget(card);

  auto *layout = new QVBoxLayout(card);
  auto *close = new QPushButton(QStringLiteral("✕"), card);
  close->setCursor(Qt::PointingHandCursor);
  close->setAccessibleName(QStringLiteral("Close"));
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  layout->addWidget(close, 0, Qt::AlignRight);
  auto *title = new QLabel(QStringLiteral("Velka VPN"), card);
  title->setAlignment(Qt::AlignCenter);
  QFont font = title->font();
  font.setPointSize(28);
  font.setBold(true);
  title->setFont(font);
  layout->addStretch();
  layout->addWidget(title);
  layout->addStretch();
}

void PlaceholderWindow::closeEvent(QCloseEvent *event)
{
  // Refusing the event keeps the window open and leaves quitting to exitApp(); an accepted close
  // of the last window could end the event loop on its own.
  event->ignore();
  exitApp();
}
