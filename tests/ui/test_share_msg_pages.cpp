/*
 * Shows the invitation and messages pages on the test context and checks their labels, copied text
 * and saved picture. QR codes are verified by writing a PNG and having the external zbarimg read
 * it back, so encoder and reader share no code. Service data goes into the profile before a page
 * is built, while user data is set after it is shown, which also tests that an open page follows
 * the change. Clipboard text and toasts are recorded by the context's host, but the picture goes
 * to the application's real clipboard.
 */
#include <QtTest>

#include <QtWidgets>

#include "control/base_url_check.h"
#include "control/message_center.h"
#include "control/user_logic.h"
#include "data/http_api.h"
#include "l10n/texts.h"
#include "page/msg_page.h"
#include "page/qr_code_image.h"
#include "page/share_page.h"
#include "page_fixtures.h"
#include "page_test.h"
#include "state/profile.h"
#include "ui/kit/card_button.h"
#include "ui/kit/section_card.h"

namespace {

// What Debian's zbar reads from a picture file: its text, or a problem (zbarimg missing, no
// symbol found). zbar-tools is one of the packages scripts/lib.sh installs.
QString zbarDecode(const QString &path, QString *problem)
{
  // Searches PATH. A missing program is returned as a problem, which makes the calling test fail
  // instead of passing unchecked.
  const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
  if (zbarimg.isEmpty()) {
    *problem = QStringLiteral("zbarimg is not installed (Debian package zbar-tools, listed in scripts/lib.sh)");
    return {};
  }
  QProcess zbar;
  // --raw prints the decoded data without the symbol type in front, and -q leaves out the
  // statistics, so the output can be compared with the encoded text.
  zbar.start(zbarimg, {QStringLiteral("--raw"), QStringLiteral("-q"), path});
  // False as well when the program could not start or took over 30 seconds. The normal exit is
  // tested separately because an exit code means nothing after a crash.
  if (!zbar.waitForFinished(30000) || zbar.exitStatus() != QProcess::NormalExit || zbar.exitCode() != 0) {
    *problem = QStringLiteral("zbarimg found no code in %1 (exit %2): %3")
                   .arg(path)
                   .arg(zbar.exitCode())
                   .arg(QString::fromLocal8Bit(zbar.readAllStandardError()));
    return {};
  }
  QString text = QString::fromUtf8(zbar.readAllStandardOutput());
  // zbarimg ends its output with a line break. Just one is removed, so "abc\n" becomes "abc" and a
  // break belonging to the text itself would stay.
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  return text;
}

using PageFixtures::dateText;
using PageFixtures::labelText;

} // namespace

// The invitation page, its QR code and the messages page, by themselves: what they show of the
// user, the service's configuration and the list of messages, and what their rows copy and save.
// (The service's own invitation and list: test_share_msg_pages_window.)
class TestShareMsgPages : public PageTest
{
  Q_OBJECT

  QTemporaryDir _files;

  // The invitation page with what it reads: the user, and the service's configuration through
  // the base-URL check.
  SharePage *showShare()
  {
    // Both controllers must exist before the page is built on the context.
    context().makeUser();
    context().makeBaseUrl();
    return show(new SharePage(context()));
  }

  void setUser(std::optional<qint64> eid, qint64 agentNum, qint64 freeTime)
  {
    UserLogic *user = context().userLogic();
    // Works on a copy of the current user and hands the whole record back, so fields other than
    // these three keep their values.
    UserResp u = user->userInfo();
    u.eid = eid;
    u.agentNum = agentNum;
    u.freeTime = freeTime;
    user->setUserInfo(u);
  }

  // The application icon stand-in: an opaque square, the worst case for the modules it hides.
  static QImage squareIcon()
  {
    QImage icon(QrCodeImage::iconSize(), QrCodeImage::iconSize(), QImage::Format_ARGB32);
    // Fully opaque, so no module under the icon shines through and the code must be readable
    // without them.
    icon.fill(QColor(0x00, 0x75, 0xF8));
    return icon;
  }

private Q_SLOTS:
  void initTestCase()
  {
    QVERIFY(_files.isValid());
    // This slot takes the place of the base class's slot of the same name, so the base set-up has
    // to be called by hand.
    PageTest::initTestCase();
  }

  void qrCodeDecodesToItsText_data()
  {
    QTest::addColumn<QString>("text");
    QTest::newRow("short") << QStringLiteral("https://v.example/share?eid=7");
    QString longText = QStringLiteral("https://www.velka.example/share?eid=1234567890&ref=");
    // The start has 51 characters and each round adds 10, so the loop ends after 15 rounds at 201.
    while (longText.size() < 200)
      longText += QStringLiteral("abcdefghij");
    QTest::newRow("long") << longText;
    // These characters take more than one byte in UTF-8, so the row fails if encoding and reading
    // back do not agree on it.
    QTest::newRow("non-ASCII") << QStringLiteral("https://维卡.example/邀请?eid=42&name=Zoë Åström");
  }

  // Black modules on white, the icon over a gap in the middle: zbar still reads the text.
  void qrCodeDecodesToItsText()
  {
    QFETCH(QString, text);
    const QImage icon = squareIcon();
    const QImage picture = QrCodeImage::render(text, icon);
    QCOMPARE(picture.size(), QSize(512, 512));
    // The middle of the 512-pixel picture must show the icon's colour, which proves the icon was
    // really drawn over the code.
    QCOMPARE(picture.pixelColor(256, 256), icon.pixelColor(0, 0));
    // Points two pixels in from opposite corners (511 - 2 = 509). Both lie in the white margin
    // that readers need around the code.
    QCOMPARE(picture.pixelColor(2, 2), QColor(Qt::white));
    QCOMPARE(picture.pixelColor(509, 509), QColor(Qt::white));

    // Named after the data row, for example short.png, so rows do not overwrite each other's
    // picture.
    const QString path = _files.filePath(QStringLiteral("%1.png").arg(QTest::currentDataTag()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // png() is a second way out of the class beside render(), so the size is checked again on the
    // loaded file. Closing it first makes sure the bytes are written before they are read.
    file.write(QrCodeImage::png(text, icon));
    file.close();
    QCOMPARE(QImage(path).size(), QSize(512, 512));
#ifdef Q_OS_WIN
    // Placed after the checks of size and colour, so those still run on Windows and just the
    // reading back is skipped.
    QSKIP("zbarimg, which reads the code back, is a Debian program: the Linux run reads it");
#endif
    QString problem;
    const QString decoded = zbarDecode(path, &problem);
    // Checked before the text, so a failure names the cause instead of showing an empty string.
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(decoded, text);
  }

  void unencodableTextGivesNoPicture_data()
  {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    // Lower-case letters need the byte mode of a QR code, which holds at most 2953 bytes in the
    // largest version; 3000 cannot fit.
    QTest::newRow("beyond the largest version") << QString(3000, QLatin1Char('x'));
  }

  void unencodableTextGivesNoPicture()
  {
    QFETCH(QString, text);
    // Failure is told by the results themselves: a null image from render() and an empty array
    // from png(). Callers have to check for these.
    QVERIFY(QrCodeImage::render(text, squareIcon()).isNull());
    QVERIFY(QrCodeImage::png(text, squareIcon()).isEmpty());
  }

  void shareTextAndAddress_data()
  {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<std::optional<qint64>>("eid");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("text");
    const QString address = QStringLiteral("https://invite.example/share?eid=123");
    QTest::newRow("every %url replaced") << QStringLiteral("Join me: %url (or %url)") << std::optional<qint64>(123) << address
                                         << QStringLiteral("Join me: %1 (or %1)").arg(address);
    // No text from the service (its default): the address alone, never an empty clipboard.
    QTest::newRow("empty text") << QString() << std::optional<qint64>(123) << address << address;
    // White space alone counts as no text, so the result is the bare address, as for the empty
    // pattern.
    QTest::newRow("blank text") << QStringLiteral("  \n") << std::optional<qint64>(123) << address << address;
    // Without a number there is no address: the placeholder is replaced by nothing and "Join me: "
    // remains, though the disabled row keeps it from being copied.
    QTest::newRow("no user number") << QStringLiteral("Join me: %url") << std::optional<qint64>() << QString()
                                    << QStringLiteral("Join me: ");
  }

  void shareTextAndAddress()
  {
    QFETCH(QString, pattern);
    QFETCH(std::optional<qint64>, eid);
    QFETCH(QString, url);
    QFETCH(QString, text);
    Profile::data().service.h5Domain = QStringLiteral("https://invite.example");
    Profile::data().service.configData.guideCloseText = pattern;
    SharePage *share = showShare();
    // Set after the page is shown, so the address, the text and the rows' enabled state must all
    // reflect a user that changed later.
    setUser(eid, 0, 0);
    QCOMPARE(share->shareUrl(), url);
    QCOMPARE(share->shareText(), text);
    QCOMPARE(share->shareLinkRow()->isEnabled(), eid.has_value());
    QCOMPARE(share->shareQrRow()->isEnabled(), eid.has_value());

    // A marker: if it is still there after the click, the disabled row did not touch the
    // clipboard, which an empty clipboard could not show.
    context().host.clipboard = QStringLiteral("before");
    QTest::mouseClick(share->shareLinkRow(), Qt::LeftButton);
    QCOMPARE(context().host.clipboard, eid ? text : QStringLiteral("before"));
    if (eid) {
      QTRY_VERIFY(context().host.toasts.contains(Texts::current().copySuccess()));
    } else {
      QTest::mouseClick(share->shareQrRow(), Qt::LeftButton);
      QVERIFY(!share->saveDialog());
      // A toast that must not appear cannot be polled for, so a late one gets 50 ms to show up
      // before the list is checked.
      QTest::qWait(50);
      QVERIFY(context().host.toasts.isEmpty());
    }
  }

  void qrRowCopiesAndSavesThePicture_data()
  {
    QTest::addColumn<QString>("typed"); // in the dialog, from the temporary folder
    QTest::addColumn<bool>("written");
    QTest::newRow("writable folder") << QStringLiteral("saved/invite.png") << true;
    QTest::newRow("missing folder") << QStringLiteral("missing/invite.png") << false;
  }

  void qrRowCopiesAndSavesThePicture()
  {
    QFETCH(QString, typed);
    QFETCH(bool, written);
    // Only this folder is made. The one named in the "missing folder" row is never created, so
    // saving there has to fail.
    QVERIFY(QDir().mkpath(_files.filePath(QStringLiteral("saved"))));
    const QString target = _files.filePath(typed);
    // The target must not exist beforehand: the later exists() check would prove nothing, and the
    // dialog could ask about overwriting.
    QFile::remove(target);
    Profile::data().service.h5Domain = QStringLiteral("https://invite.example");
    SharePage *share = showShare();
    setUser(7, 0, 0);
    // Emptied first, so the picture found after the click can only come from this click.
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(share->shareQrRow(), Qt::LeftButton);

    QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(512, 512));
    QTRY_VERIFY(context().host.toasts.contains(Texts::current().copySuccess()));
    // saveDialog() is null until the dialog has been made, so the pointer is tested before its
    // visibility on every round of the wait.
    QTRY_VERIFY(share->saveDialog() && share->saveDialog()->isVisible());
    QFileDialog *dialog = share->saveDialog();
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    // The suggested name. value(0) gives an empty string for an empty selection, so that case
    // fails the comparison instead of reading past the list.
    QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(), QStringLiteral("velka-invite.png"));
    QVERIFY(dialog->isModal());

    // The directory comes first because the typed name is relative: "saved/invite.png" then
    // resolves to the same path as target.
    dialog->setDirectory(_files.path());
    dialog->selectFile(typed);
    // The button can be reached as a child widget only in Qt's own dialog; a native one would have
    // no such box and the test would stop here.
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    QVERIFY(buttons && buttons->button(QDialogButtonBox::Save));
    QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
    // Once the dialog is finished the page must give null again. The file is looked at after that,
    // when saving has been tried.
    QTRY_VERIFY(!share->saveDialog());
    QCOMPARE(QFile::exists(target), written);
    if (written) {
      QCOMPARE(QImage(target).size(), QSize(512, 512));
      QVERIFY(!context().host.toasts.contains(Texts::current().qrSaveFailed()));
#ifdef Q_OS_WIN
      QSKIP("zbarimg, which reads the code back, is a Debian program: the Linux run reads it");
#endif
      QString problem;
      const QString decoded = zbarDecode(target, &problem);
      QVERIFY2(problem.isEmpty(), qPrintable(problem));
      // The picture holds the bare address, not the invitation text that the link row copies.
      QCOMPARE(decoded, share->shareUrl());
    } else {
      QTRY_VERIFY(context().host.toasts.contains(Texts::current().qrSaveFailed()));
    }
  }

  void infoRowsReadTheUser_data()
  {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<qint64>("agentNum");
    QTest::addColumn<qint64>("freeTime");
    QTest::addColumn<QString>("people");
    QTest::addColumn<QString>("time");
    QTest::newRow("nothing yet") << "en" << qint64(0) << qint64(0) << "0"
                                 << "0 hours";
    // The free time is in milliseconds: 5 * 3600 * 1000 = 18,000,000 is shown as 5 hours.
    QTest::newRow("three friends, five hours") << "en" << qint64(3) << qint64(5 * 3600 * 1000) << "3"
                                               << "5 hours";
    QTest::newRow("Chinese") << "cn" << qint64(3) << qint64(0) << "3人"
                             << "0小时";
  }

  void infoRowsReadTheUser()
  {
    QFETCH(QString, locale);
    QFETCH(qint64, agentNum);
    QFETCH(qint64, freeTime);
    QFETCH(QString, people);
    QFETCH(QString, time);
    // Loaded before the page is built, so that its labels and the expected accessible names come
    // from the same language.
    Texts::load(locale);
    SharePage *share = showShare();
    // The user's number is passed back as it was, since this test is about the two counts.
    setUser(context().userLogic()->userInfo().eid, agentNum, freeTime);
    QCOMPARE(labelText(share, "shareNumValue"), people);
    QCOMPARE(labelText(share, "longTimeValue"), time);
    // Read with what they count, not as the row's name twice.
    QCOMPARE(share->findChild<QLabel *>(QStringLiteral("shareNumValue"))->accessibleName(),
             Texts::current().shareNum() + QLatin1Char(' ') + people);
    QCOMPARE(share->findChild<QLabel *>(QStringLiteral("longTimeValue"))->accessibleName(),
             Texts::current().longTime() + QLatin1Char(' ') + time);
  }

  void offerDescriptionOnlyWhenGiven_data()
  {
    QTest::addColumn<QString>("description");
    QTest::newRow("none") << QString();
    QTest::newRow("given") << QStringLiteral("You both get 3 days of Gold VIP.");
  }

  void offerDescriptionOnlyWhenGiven()
  {
    QFETCH(QString, description);
    // Has to be in the profile before showShare() builds the page that reads it.
    Profile::data().service.configData.freeDesc = description;
    SharePage *share = showShare();
    auto *offer = share->findChild<QWidget *>(QStringLiteral("offerCard"));
    QVERIFY(offer);
    // Hidden labels are skipped, so a description that was never made and one that is merely
    // hidden both pass. The comparison also fixes the order: icon, title, description.
    QStringList shown;
    for (QLabel *label : offer->findChildren<QLabel *>())
      if (label->isVisible()) shown << label->objectName();
    QStringList expected{QStringLiteral("offerIcon"), QStringLiteral("offerTitle")};
    if (!description.isEmpty()) expected << QStringLiteral("offerDesc");
    QCOMPARE(shown, expected);
    QCOMPARE(labelText(offer, "offerTitle"), Texts::current().shareVip());
    if (!description.isEmpty()) QCOMPARE(labelText(offer, "offerDesc"), description);
  }

  // Cards follow the controller's list in its order, fields left out read empty, and an empty
  // list shows no card.
  void messagePageFollowsTheList()
  {
    MessageCenter &center = context().makeMessages();
    MsgPage *messages = show(new MsgPage(context()));
    // The page asks for the list as it opens: that request has failed (no service) before the
    // list is set, and a failure changes nothing.
    QTRY_COMPARE(context().api().pendingRequests(), 0);
    // Has a time but neither title nor content, to show that missing fields become empty labels
    // and do not drop the card.
    MsgData bare;
    bare.createTime = 1714550950000;
    MsgData full;
    full.title = QStringLiteral("<b>Title</b>");
    full.content = QStringLiteral("Body");
    full.createTime = 1700000000000;
    // The first entry has the later time, so a page that sorted oldest first would swap the cards
    // and fail the checks by index.
    center.setMsgList({bare, full});
    QCOMPARE(messages->cards().size(), 2);
    QCOMPARE(labelText(messages->cards()[0], "msgTitle"), QString());
    QCOMPARE(labelText(messages->cards()[0], "msgContent"), QString());
    QCOMPARE(labelText(messages->cards()[0], "msgDate"), dateText(1714550950000));
    QCOMPARE(labelText(messages->cards()[1], "msgTitle"), QStringLiteral("<b>Title</b>"));
    // Plain text format makes the tags appear as typed; with automatic detection the label would
    // treat the title as markup and show it bold.
    QCOMPARE(messages->cards()[1]->findChild<QLabel *>(QStringLiteral("msgTitle"))->textFormat(), Qt::PlainText);
    QCOMPARE(labelText(messages->cards()[1], "msgDate"), dateText(1700000000000));
    center.setMsgList({});
    QVERIFY(messages->cards().isEmpty());
    // Checked without waiting: the old cards must have left the page's widget tree by the time
    // setMsgList() returns, not just the list that cards() gives.
    QVERIFY(messages->findChildren<SectionCard *>().isEmpty());
  }
};

QTEST_MAIN(TestShareMsgPages)
#include "test_share_msg_pages.moc"
