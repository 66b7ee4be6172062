/*
 * Shows the invitation offer and the user's figures, and shares the invitation address as text or
 * as a QR code. The constructor builds three cards whose builders store the labels and rows that
 * later code needs, then _refresh fills them from the user and the configuration, and again
 * whenever either changes. _refresh also prepares _shareUrl and _shareText, which the two share
 * handlers use as they stand. An empty _shareUrl means there is nothing to share: the rows are
 * disabled and the handlers return at once. The QR code goes to the clipboard first, then to a
 * file if the user picks one.
 */
#include "page/share_page.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "control/base_url_check.h"
#include "control/user_logic.h"
#include "l10n/texts.h"
#include "model/membership.h"
#include "page/qr_code_image.h"
#include "ui/kit/app_sheet.h"
#include "ui/kit/app_style.h"
#include "ui/kit/card_button.h"
#include "ui/kit/display_text.h"
#include "ui/kit/hidpi_pixmap.h"
#include "ui/kit/page_context.h"
#include "ui/kit/scale.h"
#include "ui/kit/scroll_column.h"
#include "ui/kit/section_card.h"
#include "ui/kit/svg_icon.h"
#include "ui/kit/ui_host.h"
#include "ui/kit/ui_log.h"

namespace {

// A brand-blue symbol on a faint brand-blue shape: a circle (round) or a rounded square.
QPixmap symbolTile(const QString &icon, int size, int iconSize, bool round)
{
  QPixmap tile = HiDpiPixmap::transparent(QSize(size, size));
  QPainter painter(&tile);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(AppStyle::brandWash());
  // A radius of half the size turns the square into a circle: size 40 gives 20 when round and 11.2
  // otherwise.
  const qreal radius = round ? size / 2.0 : size * 0.28;
  painter.drawRoundedRect(QRectF(0, 0, size, size), radius, radius);
  // Centres the symbol: a tile of 40 and an icon of 20 leave 10 on each side. An odd difference
  // rounds down, so the extra pixel falls to the right and bottom.
  const int offset = (size - iconSize) / 2;
  painter.drawPixmap(offset, offset, SvgIcon::pixmap(icon, QSize(iconSize, iconSize), AppStyle::brandStart));
  return tile;
}

QWidget *divider(QWidget *parent)
{
  // Only the height is fixed; the width comes from the layout that holds the line.
  auto *line = new QWidget(parent);
  line->setFixedHeight(1);
  AppStyle::fillBackground(line, AppStyle::divider);
  return line;
}

QLabel *textLabel(const QString &text, QWidget *parent, double fontSize, int weight, AppSheet::Tone tone)
{
  auto *label = new QLabel(parent);
  // By default QLabel guesses the format and would render text that looks like HTML.
  label->setTextFormat(Qt::PlainText); // the service's texts are never read as markup
  label->setText(text);
  label->setFont(Scale::font(fontSize, weight));
  AppSheet::setTone(label, tone);
  return label;
}

} // namespace

SharePage::SharePage(PageContext &app, QWidget *parent) : QWidget(parent), _app(app), _style(ShareStyle::standard())
{
  setObjectName(QStringLiteral("sharePage"));
  AppStyle::fillBackground(this, AppStyle::pageBackground);

  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto *scroll = new ScrollColumn(_style.columnWidth, this);
  QVBoxLayout *column = scroll->column();
  column->setSpacing(Scale::w(_style.cardGap));
  // The builders assign the labels and rows that the connections and _refresh below use, so all
  // three must run first.
  column->addWidget(_offerCard());
  column->addWidget(_infoCard());
  column->addWidget(_actionsCard());
  column->addStretch(1);
  outer->addWidget(scroll);

  connect(_linkRow, &CardButton::clicked, this, &SharePage::_shareLink);
  connect(_qrRow, &CardButton::clicked, this, &SharePage::_shareQrCode);
  // The address needs the user's id and the configured domain, which arrive separately, so both
  // signals lead to the same full refresh.
  connect(_app.userLogic(), &UserLogic::userInfoChanged, this, &SharePage::_refresh);
  connect(_app.baseUrlCheck(), &BaseUrlCheck::changed, this, &SharePage::_refresh);
  _refresh();
}

SectionCard *SharePage::_offerCard()
{
  auto *card = new SectionCard(AppStyle::sectionCard(), this);
  card->setObjectName(QStringLiteral("offerCard"));
  auto *column = new QVBoxLayout(card);
  const int padding = Scale::w(_style.offerPadding);
  column->setContentsMargins(padding, padding, padding, padding);
  column->setSpacing(Scale::w(_style.offerSpacing));
  auto *gift = new QLabel(card);
  gift->setObjectName(QStringLiteral("offerIcon"));
  gift->setPixmap(symbolTile(QStringLiteral("icon_gift"), Scale::w(_style.giftSize), Scale::w(_style.giftIconSize), true));
  column->addWidget(gift, 0, Qt::AlignHCenter);
  auto *title = textLabel(Texts::current().shareVip(), card, _style.offerTitleFont, QFont::DemiBold, AppSheet::Tone::primary);
  title->setObjectName(QStringLiteral("offerTitle"));
  title->setAlignment(Qt::AlignCenter);
  title->setWordWrap(true);
  column->addWidget(title);
  // Left empty here; _refresh writes the text and hides the label when the service sends none.
  _offerDesc = textLabel(QString(), card, _style.offerTextFont, QFont::Normal, AppSheet::Tone::secondary);
  _offerDesc->setObjectName(QStringLiteral("offerDesc"));
  _offerDesc->setAlignment(Qt::AlignCenter);
  _offerDesc->setWordWrap(true);
  column->addWidget(_offerDesc);
  return card;
}

SectionCard *SharePage::_infoCard()
{
  auto *card = new SectionCard(AppStyle::sectionCard(), this);
  card->setObjectName(QStringLiteral("infoCard"));
  auto *column = new QVBoxLayout(card);
  column->setContentsMargins(Scale::w(_style.inset), Scale::w(_style.figuresPadY), Scale::w(_style.inset), Scale::w(_style.figuresPadY));
  column->setSpacing(0);
  const Texts &s = Texts::current();
  _shareNum = _valueRow(card, s.shareNum(), QStringLiteral("shareNumValue"), column);
  column->addWidget(divider(card));
  _longTime = _valueRow(card, s.longTime(), QStringLiteral("longTimeValue"), column);
  return card;
}

// Adds a title and an empty value label to the card's column and returns the value for _refresh to
// fill. The title takes the stretch, which pushes the figure to the right edge.
QLabel *SharePage::_valueRow(QWidget *card, const QString &title, const QString &objectName, QVBoxLayout *column)
{
  auto *row = new QHBoxLayout();
  row->setContentsMargins(0, Scale::w(_style.figurePadY), 0, Scale::w(_style.figurePadY));
  row->setSpacing(Scale::w(_style.figureSpacing));
  row->addWidget(textLabel(title, card, _style.figureFont, QFont::Normal, AppSheet::Tone::primary), 1);
  QLabel *value = textLabel(QString(), card, _style.figureFont, QFont::DemiBold, AppSheet::Tone::brand);
  value->setObjectName(objectName);
  value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  row->addWidget(value);
  column->addLayout(row);
  return value;
}

SectionCard *SharePage::_actionsCard()
{
  auto *card = new SectionCard(AppStyle::sectionCard(), this);
  card->setObjectName(QStringLiteral("actionsCard"));
  auto *column = new QVBoxLayout(card);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const Texts &s = Texts::current();
  _linkRow = _actionRow(card, QStringLiteral("icon_link"), s.shareLink(), QStringLiteral("shareLinkRow"));
  column->addWidget(_linkRow);
  // The card has no margins so that its rows reach the edges; this layout insets the line alone.
  auto *line = new QHBoxLayout();
  line->setContentsMargins(Scale::w(_style.inset), 0, Scale::w(_style.inset), 0);
  line->addWidget(divider(card));
  column->addLayout(line);
  _qrRow = _actionRow(card, QStringLiteral("icon_qr"), s.shareQrCode(), QStringLiteral("shareQrRow"));
  column->addWidget(_qrRow);
  return card;
}

CardButton *SharePage::_actionRow(QWidget *card, const QString &icon, const QString &title, const QString &objectName)
{
  // A row of the card: the card's white and corners, without a shadow of its own.
  AppStyle::CardStyle style = AppStyle::sectionCard();
  // A widget holds one graphics effect at a time. _refresh puts its fading effect on these rows,
  // so a shadow here would compete for the same slot.
  style.shadow = {};
  auto *row = new CardButton(style, card);
  row->setObjectName(objectName);
  // The visible title is a child label, so the button itself needs a name for screen readers.
  row->setAccessibleName(title);
  const AppStyle::CardRowStyle look = AppStyle::cardRow();
  auto *line = new QHBoxLayout(row);
  line->setContentsMargins(Scale::w(_style.inset), Scale::w(look.padY), Scale::w(look.padEnd), Scale::w(look.padY));
  line->setSpacing(Scale::w(_style.actionSpacing));
  auto *symbol = new QLabel(row);
  symbol->setPixmap(symbolTile(icon, Scale::w(look.symbolSize), Scale::w(_style.actionIconSize), false));
  line->addWidget(symbol);
  line->addWidget(textLabel(title, row, look.labelFont, QFont::Medium, AppSheet::Tone::primary), 1);
  auto *chevron = new QLabel(row);
  const int chevronSize = Scale::w(look.arrowSize);
  chevron->setPixmap(SvgIcon::pixmap(QStringLiteral("icon_right"), QSize(chevronSize, chevronSize)));
  line->addWidget(chevron);
  return row;
}

void SharePage::_refresh()
{
  const ConfigData &config = _app.baseUrlCheck()->configData();
  _offerDesc->setText(DisplayText::bounded(config.freeDesc, 10, 1000));
  // An empty description takes no room in the card.
  _offerDesc->setVisible(!config.freeDesc.isEmpty());

  const UserResp &user = _app.userLogic()->userInfo();
  _shareNum->setText(QString::number(user.agentNum) + Texts::current().peopleUnit());
  _longTime->setText(Membership::shareLongTime(user));
  // A screen reader reads each figure with what it counts ("Invites 3").
  _shareNum->setAccessibleName(Texts::current().shareNum() + QLatin1Char(' ') + _shareNum->text());
  _longTime->setAccessibleName(Texts::current().longTime() + QLatin1Char(' ') + _longTime->text());

  // Without an id the address is empty, and that alone turns sharing off below. An id of 42 gives
  // the domain followed by "/share?eid=42".
  _shareUrl = user.eid ? _app.baseUrlCheck()->h5Domain() + QStringLiteral("/share?eid=") + QString::number(*user.eid) : QString();
  // The service's invitation text, its "%url" standing for the address; without one (the
  // default) the address alone, so that "Share link" never hands over an empty text.
  _shareText = config.guideCloseText.trimmed().isEmpty() ? _shareUrl : config.guideCloseText;
  // Each "%url" is replaced: "Join: %url" becomes "Join: " and the address. A text without the
  // mark is kept as it is. The blank test above trims only for the comparison, so the service's
  // own spacing survives.
  _shareText.replace(QStringLiteral("%url"), _shareUrl);
  const bool canShare = !_shareUrl.isEmpty();
  for (CardButton *row : {_linkRow, _qrRow}) {
    row->setEnabled(canShare);
    // Rows have no shadow, so the effect slot is free to show them faded while disabled.
    if (canShare)
      row->setGraphicsEffect(nullptr);
    else if (!row->graphicsEffect()) {
      // Reached only when the row has no effect yet, so repeated refreshes while disabled do not
      // build a new one each time. The row owns the effect, and setting nullptr above deletes it
      // once sharing is possible.
      auto *faded = new QGraphicsOpacityEffect(row);
      faded->setOpacity(0.45);
      row->setGraphicsEffect(faded);
    }
  }
}

void SharePage::_shareLink()
{
  // The row is disabled in this state; the check also covers a call that does not come from a
  // click.
  if (_shareUrl.isEmpty()) return;
  // Sharing a text, on the desktop: the clipboard.
  _app.ui().setClipboard(_shareText);
  _app.ui().toast(Texts::current().copySuccess());
}

void SharePage::_shareQrCode()
{
  if (_shareUrl.isEmpty()) return;
  // While a save dialog is open, a second press only brings it forward: nothing is rendered or
  // copied again.
  if (_saveDialog) {
    _saveDialog->activateWindow();
    return;
  }
  const int iconSize = QrCodeImage::iconSize();
  const QImage icon = SvgIcon::pixmap(QStringLiteral("ic_launcher"), QSize(iconSize, iconSize), QColor(), 1.0).toImage();
  const QImage picture = QrCodeImage::render(_shareUrl, icon);
  // A null picture means no code could be made. Leaving here keeps the clipboard as it was and
  // opens no save dialog.
  if (picture.isNull()) {
    qCWarning(lcUi) << "the invitation address does not fit in a QR code; nothing shared";
    return;
  }
  // Sharing a picture, on the desktop: the clipboard, and a file if the user wants one.
  QGuiApplication::clipboard()->setImage(picture);
  // Shown before the save dialog because the copy is already done, whatever the user then decides
  // about a file.
  _app.ui().toast(Texts::current().copySuccess());
  _offerToSave(picture);
}

void SharePage::_offerToSave(const QImage &picture)
{
  QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  // The system may name no pictures folder; the home folder then stands in.
  if (folder.isEmpty()) folder = QDir::homePath();
  auto *dialog =
      new QFileDialog(this, Texts::current().shareQrCode(), QDir(folder).filePath(defaultFileName()), QStringLiteral("PNG (*.png)"));
  dialog->setObjectName(QStringLiteral("qrSaveDialog"));
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  // A name typed without an extension gets this one: "invite" is saved as "invite.png".
  dialog->setDefaultSuffix(QStringLiteral("png"));
  // The dialog outlives this method, since open() returns at once, and deletes itself when closed.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // The picture is captured by value because the caller's image is gone by the time a file is
  // chosen. Cancelling emits no fileSelected, so the clipboard copy is then all that remains.
  connect(dialog, &QFileDialog::fileSelected, this, [this, picture](const QString &path) { _save(path, picture); });
  // Kept so that _shareQrCode can find the open dialog.
  _saveDialog = dialog;
  // Window-modal and asynchronous: no event loop of its own.
  dialog->open();
}

void SharePage::_save(const QString &path, const QImage &picture)
{
  QSaveFile file(path);
  // The order matters: QSaveFile writes to a temporary file and replaces the target only in
  // commit(). If opening or encoding fails, commit() is not reached and a file already at that
  // path keeps its contents.
  if (file.open(QIODevice::WriteOnly) && picture.save(&file, "PNG") && file.commit()) {
    qCInfo(lcUi) << "QR code saved to" << path;
    return;
  }
  // A failed save gets both a log line with the reason and a toast, while a successful one is only
  // logged.
  qCWarning(lcUi) << "QR code not saved to" << path << ":" << file.errorString();
  _app.ui().toast(Texts::current().qrSaveFailed());
}
