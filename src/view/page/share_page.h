#pragma once

#include <QFileDialog>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "page/share_style.h"

class PageContext;
class QLabel;
class QVBoxLayout;
class CardButton;
class SectionCard;

// "/share": the invitation page. The offer (a gift, the title, the service's description of
// the reward), what the user's invitations brought (how many people, how much free time), and
// two ways to hand out the user's invitation address: a text with the address on the clipboard,
// or its QR code on the clipboard and, if the user wants, in a PNG file.
class SharePage : public QWidget
{
  Q_OBJECT
public:
  explicit SharePage(PageContext &app, QWidget *parent = nullptr);

  // The web site, "/share?eid=" and the user's number; empty while the user has no number
  // (both share rows are disabled then: an address without the number invites for nobody).
  QString shareUrl() const { return _shareUrl; }
  // The service's invitation text with every "%url" replaced by the address.
  QString shareText() const { return _shareText; }

  CardButton *shareLinkRow() const { return _linkRow; }
  CardButton *shareQrRow() const { return _qrRow; }
  QLabel *shareNumValue() const { return _shareNum; }
  QLabel *longTimeValue() const { return _longTime; }
  QLabel *offerDesc() const { return _offerDesc; }
  // The save dialog the QR row opened, while it is open.
  QFileDialog *saveDialog() const { return _saveDialog; }

  // The file name the save dialog offers.
  static QString defaultFileName() { return QStringLiteral("velka-invite.png"); }

private:
  SectionCard *_offerCard();
  SectionCard *_infoCard();
  SectionCard *_actionsCard();
  QLabel *_valueRow(QWidget *card, const QString &title, const QString &objectName, QVBoxLayout *column);
  CardButton *_actionRow(QWidget *card, const QString &icon, const QString &title, const QString &objectName);
  void _refresh();
  void _shareLink();
  void _shareQrCode();
  void _offerToSave(const QImage &picture);
  void _save(const QString &path, const QImage &picture);

  PageContext &_app;
  ShareStyle _style;
  QLabel *_offerDesc = nullptr;
  QLabel *_shareNum = nullptr;
  QLabel *_longTime = nullptr;
  CardButton *_linkRow = nullptr;
  CardButton *_qrRow = nullptr;
  QPointer<QFileDialog> _saveDialog;
  QString _shareUrl;
  QString _shareText;
};
