#include "ui/overlay/app_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/kit/app_sheet.h"
#include "ui/kit/scale.h"
#include "ui/overlay/dialog_style.h"

AppDialog::AppDialog(QWidget *window, const Options &options) : ModalLayer(window, options.dismissible), _destructive(options.destructive)
{
  const DialogStyle style = DialogStyle::standard();
  // A screen reader reads the title and the message as the focus comes into the dialog.
  setAccessibleName(options.title);
  if (!options.textInput) setAccessibleDescription(options.content);
  QWidget *box = card();
  AppSheet::setCard(box, AppSheet::Card::dialog);
  box->setFixedWidth(Scale::w(560));
  auto *layout = new QVBoxLayout(box);
  layout->setContentsMargins(Scale::margins(style.padding));
  layout->setSpacing(Scale::w(18));

  auto *title = new QLabel(options.title, box);
  title->setObjectName(QStringLiteral("dialogTitle"));
  title->setFont(Scale::font(style.titleFont, QFont::DemiBold));
  title->setWordWrap(true);
  layout->addWidget(title);

  if (options.textInput) {
    _field = new QLineEdit(options.text, box);
    _field->setPlaceholderText(options.hint);
    _field->setAccessibleName(options.hint.isEmpty() ? options.title : options.hint);
    _field->setFont(Scale::font(24));
    connect(_field, &QLineEdit::returnPressed, this, [this] { finish(accepted); });
    layout->addWidget(_field);
  } else if (!options.content.isEmpty()) {
    auto *content = new QLabel(options.content);
    content->setObjectName(QStringLiteral("dialogContent"));
    content->setFont(Scale::font(24));
    content->setWordWrap(true);
    content->setTextFormat(Qt::PlainText);
    content->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The card never grows past the window (ModalLayer bounds it): a long message, such as the
    // notes of a forced update, scrolls there while the title and the buttons stay in view.
    _body = new DialogBody(content, box->maximumWidth() - layout->contentsMargins().left() - layout->contentsMargins().right(), box);
    layout->addWidget(_body, 1);
  }

  auto *buttons = new QHBoxLayout();
  buttons->addStretch();
  if (!options.cancelText.isEmpty()) {
    _cancel = new QPushButton(options.cancelText, box);
    _cancel->setObjectName(QStringLiteral("cancelButton"));
    _cancel->setAccessibleName(options.cancelText);
    _cancel->setFont(Scale::font(style.buttonFont, QFont::Medium));
    _cancel->setCursor(Qt::PointingHandCursor);
    connect(_cancel, &QPushButton::clicked, this, [this] { finish(rejected); });
    buttons->addWidget(_cancel);
  }
  _ok = new QPushButton(options.okText, box);
  _ok->setObjectName(QStringLiteral("okButton"));
  _ok->setAccessibleName(options.okText);
  _ok->setFont(Scale::font(style.buttonFont, QFont::Medium));
  _ok->setCursor(Qt::PointingHandCursor);
  _ok->setDefault(true);
  connect(_ok, &QPushButton::clicked, this, [this] { finish(accepted); });
  buttons->addWidget(_ok);
  layout->addLayout(buttons);
  box->adjustSize();
}

DialogBody::DialogBody(QLabel *content, int width, QWidget *parent) : QScrollArea(parent), _content(content), _width(width)
{
  setObjectName(QStringLiteral("dialogBody"));
  // A stop of Tab that reads the message, and scrolls it with the arrows where it is long.
  setAccessibleName(content->text());
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWidgetResizable(true);
  setWidget(content);
  viewport()->setAutoFillBackground(false); // the card shows through
  content->setAutoFillBackground(false);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize DialogBody::sizeHint() const
{
  // The whole message at the card's width; the layout takes less when the card is bounded.
  return QSize(_width, _content->heightForWidth(_width));
}

QSize DialogBody::minimumSizeHint() const
{
  // At most three lines are insisted on: with lines of 20 pixels, a message 200 high may shrink to
  // 60, while one 20 high keeps its 20.
  return QSize(_width, std::min(_content->heightForWidth(_width), 3 * _content->fontMetrics().lineSpacing()));
}

QWidget *AppDialog::initialFocus() const
{
  // Typing goes straight into the field; otherwise Enter and Space answer OK, unless OK does
  // what cannot be undone.
  if (_field) return _field;
  return _destructive && _cancel ? static_cast<QWidget *>(_cancel) : _ok;
}

std::optional<int> AppDialog::escapeResult() const
{
  if (_cancel) return rejected;
  return std::nullopt;
}

// An empty string can mean an empty field as well as a dialog without one.
QString AppDialog::text() const
{
  return _field ? _field->text() : QString();
}
