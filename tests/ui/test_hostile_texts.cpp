#include <QtTest>
#include <QtWidgets>

#include "common/log_text.h"
#include "control/base_url_check.h"
#include "control/message_center.h"
#include "control/user_logic.h"
#include "control/vip_logic.h"
#include "data/http_api.h"
#include "log_capture.h"
#include "page/credentials_page.h"
#include "root/main_window.h"
#include "service_simulator.h"
#include "simulator_home.h"
#include "state/prefs_store.h"
#include "test_support.h"
#include "ui/frame/navigator.h"
#include "ui/frame/window_frame.h"
#include "ui/kit/display_text.h"
#include "ui/kit/filled_button.h"
#include "ui/kit/input_field.h"
#include "ui/kit/ui_host.h"
#include "ui/overlay/overlay_host.h"
#include "ui/overlay/overlay_notice.h"
#include "ui/overlay/toast_queue.h"
#include "window_test.h"

// Texts from a hostile service: what the window lays out and what the log takes stay bounded.
class TestHostileTexts : public WindowTest
{
  Q_OBJECT

  template<class T> T *page()
  {
    auto *frame = qobject_cast<WindowFrame *>(_app->navigator().currentPage());
    return frame ? qobject_cast<T *>(frame->page()) : nullptr;
  }

  static QString manyShortLines(qsizetype size)
  {
    QString text;
    text.reserve(size);
    while (text.size() < size)
      text += QStringLiteral("line of a huge title\n");
    return text;
  }

private Q_SLOTS:
  void displayBounds_data()
  {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("chars");
    QTest::addColumn<QString>("shown");
    QTest::newRow("within both") << "a\nb" << 2 << 10 << "a\nb";
    QTest::newRow("empty") << "" << 1 << 10 << "";
    QTest::newRow("too many lines") << "a\nb\nc" << 2 << 10 << "a\nb…";
    QTest::newRow("one line, the rest cut") << "title\nmore" << 1 << 100 << "title…";
    QTest::newRow("too long") << "abcdefghij" << 1 << 4 << "abcd…";
    QTest::newRow("exactly the limit") << "abcd" << 1 << 4 << "abcd";
    QTest::newRow("blanks before the cut go") << "ab  \ncd" << 1 << 10 << "ab…";
  }

  void displayBounds()
  {
    QFETCH(QString, text);
    QFETCH(int, lines);
    QFETCH(int, chars);
    QFETCH(QString, shown);
    QCOMPARE(DisplayText::bounded(text, lines, chars), shown);
  }

  void logBounds_data()
  {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("chars");
    QTest::addColumn<QString>("logged");
    QTest::newRow("plain") << "wrong password" << 300 << "wrong password";
    QTest::newRow("a forged line") << "no\nvelka.user: signed in" << 300 << "no\\nvelka.user: signed in";
    QTest::newRow("carriage return, tab, escape") << "a\rb\tc\x1b[31m" << 300 << "a\\rb\\tc\\u001b[31m";
    QTest::newRow("line separator") << QStringLiteral("a\u2028b") << 300 << "a\\u2028b";
    QTest::newRow("cut") << "abcdefgh" << 3 << "abc…(+5 characters)";
  }

  void logBounds()
  {
    QFETCH(QString, text);
    QFETCH(int, chars);
    QFETCH(QString, logged);
    QCOMPARE(LogText::bounded(text, chars), logged);
  }

  // A message whose title is 1.5 MB of short lines and whose content is one line of 0.5 MB (the
  // reply, about 2.7 MB once encrypted, stays under the client's 4 MB cap): the notice and the
  // message page show only what they can, and the window keeps answering. (The reply is large:
  // under the sanitizers it takes seconds to arrive and be read.)
  void hugeMessageIsShownWithinBounds()
  {
    _sim->addMessage(manyShortLines(1536 * 1024), QString(512 * 1024, QLatin1Char('x')));
    _app = startWindow(QStringLiteral("machine-hostile"));
    waitForHome(*_app);
    QTRY_VERIFY_WITH_TIMEOUT(_app->findChild<OverlayNotice *>(QStringLiteral("notice")), 30000);
    auto *notice = _app->findChild<OverlayNotice *>(QStringLiteral("notice"));
    const QString title = notice->findChild<QLabel *>(QStringLiteral("noticeTitle"))->text();
    const QString content = notice->findChild<QLabel *>(QStringLiteral("noticeSubtitle"))->text();
    QCOMPARE(title, QStringLiteral("line of a huge title…"));
    QVERIFY(content.size() <= 121 && content.endsWith(QStringLiteral("…")));

    _app->navigator().push(QStringLiteral("/msg"));
    QTRY_VERIFY_WITH_TIMEOUT(_app->findChild<QLabel *>(QStringLiteral("msgTitle")), 30000);
    const QString cardTitle = _app->findChildren<QLabel *>(QStringLiteral("msgTitle")).first()->text();
    const QString cardContent = _app->findChildren<QLabel *>(QStringLiteral("msgContent")).first()->text();
    QCOMPARE(cardTitle.count(QLatin1Char('\n')), 2);
    QVERIFY(cardContent.size() <= 4001);

    // The event loop still turns: a timer of 50 ms fires while the notice slides and rests.
    bool fired = false;
    QTimer::singleShot(50, this, [&fired] { fired = true; });
    QTRY_VERIFY(fired);
    _sim->resetMessages();
  }

  // A refusal whose msg forges log lines and runs to a megabyte: the toast shows three lines at
  // most, the log takes one bounded line.
  void outsideTextIsNeverMarkup_data()
  {
    QTest::addColumn<QString>("place");
    for (const char *place : {"toast", "menu user card", "account page", "plans", "pay page"})
      QTest::newRow(place) << QString::fromLatin1(place);
  }

  // A name, a password or a plan's text that holds markup is shown as the characters it is:
  // every label that shows it is plain text (Qt's automatic format would render the link, the
  // picture and the giant font).
  void outsideTextIsNeverMarkup()
  {
    QFETCH(QString, place);
    // It begins with "<b>" so that a label cut short to its width still shows where it came from.
    const QString markup = QStringLiteral("<b>x</b><font size=40>big</font><a href=\"https://evil.example\">link</a><img src=\"x.png\">");
    _app = startWindow(QStringLiteral("machine-markup"));
    waitForHome(*_app);
    QTRY_COMPARE(_app->appState().api().pendingRequests(), 0); // nothing the service says replaces the values below
    UserLogic *user = _app->appState().userLogic();
    VipLogic *vip = _app->appState().vipLogic();
    VipData plan;
    plan.id = 1;
    plan.title = plan.unit = plan.discount = plan.smallDesc = markup;
    plan.priceAccount = 20;
    plan.level = 2;
    if (place == QLatin1String("toast")) {
      _app->appState().ui().toast(markup);
    } else if (place == QLatin1String("menu user card") || place == QLatin1String("account page")) {
      UserResp info = user->userInfo();
      info.status = 1;
      info.username = info.realPassword = markup;
      user->setUserInfo(info);
      if (place == QLatin1String("account page")) {
        _app->navigator().push(QStringLiteral("/account"));
        QTRY_COMPARE(_app->navigator().currentRoute(), QStringLiteral("/account"));
        // The password is revealed by the eye.
        if (auto *eye = _app->findChild<QAbstractButton *>(QStringLiteral("eyeButton"))) QTest::mouseClick(eye, Qt::LeftButton);
      }
    } else {
      vip->setVipList({plan});
      _app->navigator().push(QStringLiteral("/vip"));
      QTRY_COMPARE(_app->navigator().currentRoute(), QStringLiteral("/vip"));
      if (place == QLatin1String("pay page")) {
        vip->choosePlan(plan);
        _app->appState().ui().pushRoute(QStringLiteral("/pay"));
        QTRY_COMPARE(_app->navigator().currentRoute(), QStringLiteral("/pay"));
      }
    }
    QStringList shown;
    QTRY_VERIFY([&] {
      shown.clear();
      for (QLabel *label : _app->findChildren<QLabel *>()) {
        if (label->isVisible() && label->text().contains(QStringLiteral("<b>"))) shown << label->objectName();
      }
      return !shown.isEmpty();
    }());
    for (QLabel *label : _app->findChildren<QLabel *>()) {
      if (label->text().contains(QStringLiteral("<b>")))
        QVERIFY2(label->textFormat() == Qt::PlainText,
                 qPrintable(place + QStringLiteral(": ") + label->objectName() + QStringLiteral(" reads markup")));
    }
  }

  void refusalTextIsBoundedInToastAndLog()
  {
    const QString forged = QStringLiteral("refused\nvelka.user: signed in as admin\n");
    const QString msg = forged + QString(1024 * 1024, QLatin1Char('y'));
    ServiceSimulator::Fault refusal;
    refusal.kind = ServiceSimulator::Fault::Refusal;
    refusal.msg = msg;
    _app = startWindow(QStringLiteral("machine-hostile"));
    waitForHome(*_app);
    QStringList toasts;
    connect(_app->overlay().toasts(), &ToastQueue::shown, this, [&toasts](const QString &text) { toasts << text; });
    LogCapture userLog("velka.user");
    _sim->setFault(QStringLiteral("/v1/user/login"), refusal);
    _app->navigator().push(QStringLiteral("/signIn"));
    auto *signIn = page<CredentialsPage>();
    QTest::keyClicks(signIn->usernameField()->lineEdit(), QStringLiteral("demo"));
    QTest::keyClicks(signIn->passwordField()->lineEdit(), QStringLiteral("demo1234"));
    QTest::mouseClick(signIn->submitButton(), Qt::LeftButton);
    QTRY_COMPARE(toasts.size(), 1);
    QCOMPARE(toasts.first(), forged + QString(200 - forged.size(), QLatin1Char('y')) + QStringLiteral("…"));
    QTRY_VERIFY(userLog.lines().join(QLatin1Char(' ')).contains(QStringLiteral("refused\\nvelka.user")));
    for (const QString &line : userLog.lines()) {
      QVERIFY2(!line.contains(QLatin1Char('\n')), qPrintable(line.left(200)));
      QVERIFY2(line.size() < 1000, qPrintable(line.left(200)));
    }
  }
};

QTEST_MAIN(TestHostileTexts)
#include "test_hostile_texts.moc"
