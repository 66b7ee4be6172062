/*
 * Shows the placeholder window once and checks its title, fixed size and frameless, translucent
 * look, then saves a picture of it as placeholder.png.
 */
#include <QtTest>
#include <QtWidgets>

#include "app/placeholder_window.h"

class TestWindow : public QObject
{
  Q_OBJECT

private Q_SLOTS:
  void windowOptions()
  {
    PlaceholderWindow window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Velka VPN"));
    QCOMPARE(window.minimumSize(), QSize(600, 500));
    QCOMPARE(window.maximumSize(), QSize(600, 500));
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(window.testAttribute(Qt::WA_TranslucentBackground));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.resize(800, 700); // the window keeps its size whatever is asked of it
    QCOMPARE(window.size(), QSize(600, 500));

    // QPixmap::save() creates no directories, so the path is made first; mkpath() also succeeds
    // when it already exists.
    const QString dir = QDir(QStringLiteral(VELKA_SCREENSHOT_DIR)).absolutePath();
    QDir().mkpath(dir);
    QVERIFY(window.grab().save(dir + QStringLiteral("/placeholder.png")));
  }
};

QTEST_MAIN(TestWindow)
#include "test_window.moc"
