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
#include "root/main_window.h"
#include "service_simulator.h"
#include "simulator_home.h"
#include "state/prefs_store.h"
#include "state/profile.h"
#include "test_support.h"
#include "ui/frame/menu_item_view.h"
#include "ui/frame/navigator.h"
#include "ui/frame/window_frame.h"
#include "ui/kit/card_button.h"
#include "ui/kit/section_card.h"
#include "ui/overlay/overlay_host.h"
#include "ui/overlay/toast_queue.h"
#include "window_test.h"

using namespace std::chrono_literals;

namespace {

// What Debian's zbar reads from a picture file: its text, or a problem (zbarimg missing, no
// symbol found). zbar-tools is one of the packages scripts/lib.sh installs.
QString zbarDecode(const QString &path, QString *problem)
{
  const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
  if (zbarimg.isEmpty()) {
    *problem = QStringLiteral("zbarimg is not installed (Debian package zbar-tools, listed in scripts/lib.sh)");
    return {};
  }
  QProcess zbar;
  zbar.start(zbarimg, {QStringLiteral("--raw"), QStringLiteral("-q"), path});
  if (!zbar.waitForFinished(30000) || zbar.exitStatus() != QProcess::NormalExit || zbar.exitCode() != 0) {
    *problem = QStringLiteral("zbarimg found no code in %1 (exit %2): %3")
                   .arg(path)
                   .arg(zbar.exitCode())
                   .arg(QString::fromLocal8Bit(zbar.readAllStandardError()));
    return {};
  }
  QString text = QString::fromUtf8(zbar.readAllStandardOutput());
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  return text;
}

// The date as the message page shows it, written out here on its own.
QString dateText(qint64 ms)
{
  return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString labelText(QWidget *parent, const char *objectName)
{
  auto *label = parent->findChild<QLabel *>(QLatin1String(objectName));
  return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(objectName));
}

} // namespace

// The invitation page, its QR code and the messages page, in the window, against the simulator.
class TestShareMsgPagesWindow : public WindowTest
{
  Q_OBJECT

  QTemporaryDir _files;
  QStringList _toasts;

  // The window on its home page with the user loaded, in the given language.
  MainWindow &start(const QString &locale = QStringLiteral("en"))
  {
    _app = startWindow(QStringLiteral("machine-share"), locale);
    MainWindow &app = waitForHome(*_app);
    connect(app.overlay().toasts(), &ToastQueue::shown, this, [this](const QString &text) { _toasts << text; });
    return app;
  }

  MainWindow &openAt(const QString &route, const QString &locale = QStringLiteral("en"))
  {
    MainWindow &app = start(locale);
    app.navigator().push(route);
    return app;
  }

  template<class T> T *page()
  {
    auto *frame = qobject_cast<WindowFrame *>(_app->navigator().currentPage());
    return frame ? qobject_cast<T *>(frame->page()) : nullptr;
  }

  UserLogic *user() { return _app->appState().userLogic(); }
  MessageCenter *messageCenter() { return _app->appState().messageCenter(); }

  void setUser(std::optional<qint64> eid, qint64 agentNum, qint64 freeTime)
  {
    UserResp u = user()->userInfo();
    u.eid = eid;
    u.agentNum = agentNum;
    u.freeTime = freeTime;
    user()->setUserInfo(u);
  }

  // The application icon stand-in: an opaque square, the worst case for the modules it hides.
  static QImage squareIcon()
  {
    QImage icon(QrCodeImage::iconSize(), QrCodeImage::iconSize(), QImage::Format_ARGB32);
    icon.fill(QColor(0x00, 0x75, 0xF8));
    return icon;
  }

private Q_SLOTS:
  void initTestCase()
  {
    QVERIFY(_files.isValid());
    WindowTest::initTestCase();
  }

  void init()
  {
    WindowTest::init();
    _toasts.clear();
  }

  void qrCodeDecodesToItsText_data()
  {
    QTest::addColumn<QString>("text");
    QTest::newRow("short") << QStringLiteral("https://v.example/share?eid=7");
    QString longText = QStringLiteral("https://www.velka.example/share?eid=1234567890&ref=");
    while (longText.size() < 200)
      longText += QStringLiteral("abcdefghij");
    QTest::newRow("long") << longText;
    QTest::newRow("non-ASCII") << QStringLiteral("https://维卡.example/邀请?eid=42&name=Zoë Åström");
  }

  // Black modules on white, the icon over a gap in the middle: zbar still reads the text.
  void qrCodeDecodesToItsText()
  {
    QFETCH(QString, text);
    const QImage icon = squareIcon();
    const QImage picture = QrCodeImage::render(text, icon);
    QCOMPARE(picture.size(), QSize(512, 512));
    QCOMPARE(picture.pixelColor(256, 256), icon.pixelColor(0, 0));
    QCOMPARE(picture.pixelColor(2, 2), QColor(Qt::white));
    QCOMPARE(picture.pixelColor(509, 509), QColor(Qt::white));

    const QString path = _files.filePath(QStringLiteral("%1.png").arg(QTest::currentDataTag()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QrCodeImage::png(text, icon));
    file.close();
    QCOMPARE(QImage(path).size(), QSize(512, 512));
    QString problem;
    const QString decoded = zbarDecode(path, &problem);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(decoded, text);
  }

  void unencodableTextGivesNoPicture_data()
  {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("beyond the largest version") << QString(3000, QLatin1Char('x'));
  }

  void unencodableTextGivesNoPicture()
  {
    QFETCH(QString, text);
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
    QTest::newRow("blank text") << QStringLiteral("  \n") << std::optional<qint64>(123) << address << address;
    QTest::newRow("no user number") << QStringLiteral("Join me: %url") << std::optional<qint64>() << QString()
                                    << QStringLiteral("Join me: ");
  }

  void shareTextAndAddress()
  {
    QFETCH(QString, pattern);
    QFETCH(std::optional<qint64>, eid);
    QFETCH(QString, url);
    QFETCH(QString, text);
    start();
    Profile::data().h5Domain = QStringLiteral("https://invite.example");
    Profile::data().configData.guideCloseText = pattern;
    _app->navigator().push(QStringLiteral("/share"));
    SharePage *share = page<SharePage>();
    QVERIFY(share);
    setUser(eid, 0, 0);
    QCOMPARE(share->shareUrl(), url);
    QCOMPARE(share->shareText(), text);
    QCOMPARE(share->shareLinkRow()->isEnabled(), eid.has_value());
    QCOMPARE(share->shareQrRow()->isEnabled(), eid.has_value());

    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::mouseClick(share->shareLinkRow(), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), eid ? text : QStringLiteral("before"));
    if (eid) {
      QTRY_VERIFY(_toasts.contains(Texts::current().copySuccess()));
    } else {
      QTest::mouseClick(share->shareQrRow(), Qt::LeftButton);
      QVERIFY(!share->saveDialog());
      QTest::qWait(50);
      QVERIFY(_toasts.isEmpty());
    }
  }

  // With the service's own invitation text and the user it made.
  void linkRowCopiesTheInvitation()
  {
    openAt(QStringLiteral("/share"));
    SharePage *share = page<SharePage>();
    const std::optional<qint64> eid = user()->userInfo().eid;
    QVERIFY(eid);
    const QString address = _sim->baseUrl() + QStringLiteral("/share?eid=") + QString::number(*eid);
    QCOMPARE(share->shareUrl(), address);
    QTest::mouseClick(share->shareLinkRow(), Qt::LeftButton);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("I use Velka VPN, join me: ") + address);
    QTRY_VERIFY(_toasts.contains(Texts::current().copySuccess()));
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
    QVERIFY(QDir().mkpath(_files.filePath(QStringLiteral("saved"))));
    const QString target = _files.filePath(typed);
    QFile::remove(target);
    openAt(QStringLiteral("/share"));
    SharePage *share = page<SharePage>();
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(share->shareQrRow(), Qt::LeftButton);

    QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(512, 512));
    QTRY_VERIFY(_toasts.contains(Texts::current().copySuccess()));
    QTRY_VERIFY(share->saveDialog() && share->saveDialog()->isVisible());
    QFileDialog *dialog = share->saveDialog();
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(), QStringLiteral("velka-invite.png"));
    QVERIFY(dialog->isModal());

    dialog->setDirectory(_files.path());
    dialog->selectFile(typed);
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    QVERIFY(buttons && buttons->button(QDialogButtonBox::Save));
    QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
    QTRY_VERIFY(!share->saveDialog());
    QCOMPARE(QFile::exists(target), written);
    if (written) {
      QCOMPARE(QImage(target).size(), QSize(512, 512));
      QString problem;
      const QString decoded = zbarDecode(target, &problem);
      QVERIFY2(problem.isEmpty(), qPrintable(problem));
      QCOMPARE(decoded, share->shareUrl());
      QVERIFY(!_toasts.contains(Texts::current().qrSaveFailed()));
    } else {
      QTRY_VERIFY(_toasts.contains(Texts::current().qrSaveFailed()));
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
    openAt(QStringLiteral("/share"), locale);
    SharePage *share = page<SharePage>();
    setUser(user()->userInfo().eid, agentNum, freeTime);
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
    start();
    Profile::data().configData.freeDesc = description;
    _app->navigator().push(QStringLiteral("/share"));
    SharePage *share = page<SharePage>();
    auto *offer = share->findChild<QWidget *>(QStringLiteral("offerCard"));
    QVERIFY(offer);
    QStringList shown;
    for (QLabel *label : offer->findChildren<QLabel *>())
      if (label->isVisible()) shown << label->objectName();
    QStringList expected{QStringLiteral("offerIcon"), QStringLiteral("offerTitle")};
    if (!description.isEmpty()) expected << QStringLiteral("offerDesc");
    QCOMPARE(shown, expected);
    QCOMPARE(labelText(offer, "offerTitle"), Texts::current().shareVip());
    if (!description.isEmpty()) QCOMPARE(labelText(offer, "offerDesc"), description);
  }

  // Opened the way the new-message notice opens it: the list is asked for again and shown, and
  // the unread mark stays.
  void messagePageLoadsAndShowsTheList()
  {
    _sim->addMessage(QStringLiteral("Maintenance tonight"), QStringLiteral("Some locations restart between 02:00 and 03:00."));
    MainWindow &app = start();
    QTRY_VERIFY(messageCenter()->hasNewMessage());
    // The start asks for the list twice (with the user and after it): both answers are in first.
    QTRY_COMPARE(app.appState().api().pendingRequests(), 0);
    const int requestsBefore = _sim->requestCount(QStringLiteral("/app/message/list"));
    app.navigator().push(QStringLiteral("/msg"));
    MsgPage *messages = page<MsgPage>();
    QVERIFY(messages);
    QTRY_COMPARE(_sim->requestCount(QStringLiteral("/app/message/list")), requestsBefore + 1);
    QTRY_COMPARE(app.appState().api().pendingRequests(), 0);

    const QList<MsgData> list = messageCenter()->msgList();
    QVERIFY(list.size() >= 4);
    QCOMPARE(list.first().title.value_or(QString()), QStringLiteral("Maintenance tonight"));
    QCOMPARE(messages->cards().size(), list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
      SectionCard *card = messages->cards()[i];
      QCOMPARE(labelText(card, "msgTitle"), list[i].title.value_or(QString()));
      QCOMPARE(labelText(card, "msgContent"), list[i].content.value_or(QString()));
      QCOMPARE(labelText(card, "msgDate"), dateText(*list[i].createTime));
      QVERIFY(card->isVisible());
    }
    QVERIFY(messageCenter()->hasNewMessage());
    auto *frame = qobject_cast<WindowFrame *>(app.navigator().currentPage());
    QVERIFY(frame->menuItem(QStringLiteral("msg"))->hasDot());

    // The menu shows Messages as the page open; pressing it there clears the mark and loads the
    // list again, as opening the page from the menu does.
    const int requestsShown = _sim->requestCount(QStringLiteral("/app/message/list"));
    QTest::mouseClick(frame->menuItem(QStringLiteral("msg")), Qt::LeftButton);
    QTRY_VERIFY(!messageCenter()->hasNewMessage());
    QTRY_VERIFY(!frame->menuItem(QStringLiteral("msg"))->hasDot());
    QTRY_COMPARE(_sim->requestCount(QStringLiteral("/app/message/list")), requestsShown + 1);
    QCOMPARE(app.navigator().currentRoute(), QStringLiteral("/msg"));
  }

  // Cards follow the controller's list in its order, fields left out read empty, and an empty
  // list shows no card.
  void messagePageFollowsTheList()
  {
    openAt(QStringLiteral("/msg"));
    MsgPage *messages = page<MsgPage>();
    QTRY_COMPARE(_app->appState().api().pendingRequests(), 0);
    MsgData bare;
    bare.createTime = 1714550950000;
    MsgData full;
    full.title = QStringLiteral("<b>Title</b>");
    full.content = QStringLiteral("Body");
    full.createTime = 1700000000000;
    messageCenter()->setMsgList({bare, full});
    QCOMPARE(messages->cards().size(), 2);
    QCOMPARE(labelText(messages->cards()[0], "msgTitle"), QString());
    QCOMPARE(labelText(messages->cards()[0], "msgContent"), QString());
    QCOMPARE(labelText(messages->cards()[0], "msgDate"), dateText(1714550950000));
    QCOMPARE(labelText(messages->cards()[1], "msgTitle"), QStringLiteral("<b>Title</b>"));
    QCOMPARE(messages->cards()[1]->findChild<QLabel *>(QStringLiteral("msgTitle"))->textFormat(), Qt::PlainText);
    QCOMPARE(labelText(messages->cards()[1], "msgDate"), dateText(1700000000000));
    messageCenter()->setMsgList({});
    QVERIFY(messages->cards().isEmpty());
    QVERIFY(messages->findChildren<SectionCard *>().isEmpty());
  }
};

QTEST_MAIN(TestShareMsgPagesWindow)
#include "test_share_msg_pages_window.moc"
