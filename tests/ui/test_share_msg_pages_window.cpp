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

using PageFixtures::dateText;
using PageFixtures::labelText;

} // namespace

// The invitation and messages pages in the window against the simulator, for what the pages
// alone cannot show (test_share_msg_pages builds them by themselves): the service's own
// invitation and its list of messages, with the menu's unread mark.
class TestShareMsgPagesWindow : public WindowTest
{
  Q_OBJECT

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

private Q_SLOTS:
  void init()
  {
    WindowTest::init();
    _toasts.clear();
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
};

QTEST_MAIN(TestShareMsgPagesWindow)
#include "test_share_msg_pages_window.moc"
