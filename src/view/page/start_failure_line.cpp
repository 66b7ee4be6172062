/*
 * Shows a text in the width it is given, with a button beside it whose click goes out as
 * logWanted. The whole text stays in _text, apart from what the label shows: each new text and
 * each resize cuts the label's copy afresh from it, so a line made wider gets its words back.
 */
#include "page/start_failure_line.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "l10n/texts.h"
#include "ui/kit/display_text.h"
#include "ui/kit/scale.h"

StartFailureLine::StartFailureLine(const HomeStyle &style, QWidget *parent)
    : QWidget(parent), _label(new QLabel(this)), _log(new QPushButton(this))
{
  setObjectName(QStringLiteral("startFailureLine"));
  setAttribute(Qt::WA_StyledBackground);
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(Scale::w(style.trafficPadX), Scale::h(style.trafficPadY), Scale::w(style.trafficPadX) / 2,
                          Scale::h(style.trafficPadY));
  row->setSpacing(Scale::w(style.trafficPadX) / 2);
  _label->setObjectName(QStringLiteral("startFailureText"));
  _label->setFont(Scale::font(style.trafficFont));
  _label->setTextFormat(Qt::PlainText);
  _label->setMinimumWidth(0);
  // Ignored keeps the label's own text out of the layout's sums: the label takes what the button
  // leaves, however long the text is.
  _label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(_label, 1);
  _log->setObjectName(QStringLiteral("startFailureLog"));
  _log->setFont(Scale::font(style.trafficFont, QFont::DemiBold));
  _log->setCursor(Qt::PointingHandCursor);
  _log->setText(Texts::current().viewLog());
  _log->setAccessibleName(Texts::current().viewLog());
  row->addWidget(_log);
  connect(_log, &QPushButton::clicked, this, &StartFailureLine::logWanted);
}

void StartFailureLine::setText(const QString &text)
{
  _text = DisplayText::line(text);
  _label->setToolTip(_text);
  _label->setAccessibleName(_text);
  _log->setText(Texts::current().viewLog());
  _log->setAccessibleName(Texts::current().viewLog());
  updateGeometry();
  _elide();
}

QSize StartFailureLine::sizeHint() const
{
  // Measured from _text, not from the label: a cut text would ask for less room than the whole one
  // needs.
  const QMargins margins = layout()->contentsMargins();
  const int width = _label->fontMetrics().horizontalAdvance(_text) + layout()->spacing() + _log->sizeHint().width() + margins.left() +
                    margins.right() + 2;
  return QSize(width, QWidget::sizeHint().height());
}

void StartFailureLine::resizeEvent(QResizeEvent *event)
{
  QWidget::resizeEvent(event);
  // The label must have its new width before _elide reads it, so the layout runs now, not at its
  // next event.
  layout()->activate();
  _elide();
}

void StartFailureLine::_elide()
{
  // The core's reason ends with its cause ("bind: address already in use"): what gives way is
  // the middle, so the client's sentence and the cause both stay in sight.
  _label->setText(_label->fontMetrics().elidedText(_text, Qt::ElideMiddle, _label->width()));
}
