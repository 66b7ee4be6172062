// The floor that any HTTPS desktop client pays at its start: a frameless 600 x 500 Qt Widgets
// window showing one line of text, which makes one HTTPS request as it starts (QtNetwork and
// TLS loaded, a certificate authority added) and shows the reply's status on that line.
// Prints "mark first-frame" once its first frame has painted and "mark home" once the line
// with the reply has painted.
//   bench_https_floor <url> <ca.pem>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

void mark(const char *what)
{
  std::printf("mark %s\n", what);
  std::fflush(stdout);
}

class FloorWindow : public QWidget
{
public:
  FloorWindow() : _line(new QLabel(QStringLiteral("Connecting…"), this))
  {
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(_line, 0, Qt::AlignCenter);
    _line->installEventFilter(this);
  }

  void showReply(const QString &text)
  {
    _line->setText(text);
    _replied = true;
  }

protected:
  bool event(QEvent *event) override
  {
    if (event->type() == QEvent::Paint && !_painted) {
      _painted = true;
      QTimer::singleShot(0, this, [] { mark("first-frame"); });
    }
    return QWidget::event(event);
  }

  bool eventFilter(QObject *watched, QEvent *event) override
  {
    if (watched == _line && event->type() == QEvent::Paint && _replied && !_shown) {
      _shown = true;
      QTimer::singleShot(0, this, [] { mark("home"); });
    }
    return QWidget::eventFilter(watched, event);
  }

private:
  QLabel *_line;
  bool _painted = false;
  bool _replied = false;
  bool _shown = false;
};

} // namespace

int main(int argc, char *argv[])
{
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_https_floor <url> <ca.pem>\n");
    return 2;
  }
  FloorWindow window;
  window.setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
  window.setFixedSize(600, 500);
  window.show();

  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.addCaCertificates(QSslCertificate::fromPath(QString::fromLocal8Bit(argv[2])));
  QNetworkAccessManager network;
  QNetworkRequest request(QUrl(QString::fromLocal8Bit(argv[1])));
  request.setSslConfiguration(tls);
  QNetworkReply *reply = network.get(request);
  QObject::connect(reply, &QNetworkReply::finished, &window, [reply, &window] {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Any answer of the service will do (this floor asks for no particular page); no answer is
    // no floor at all.
    if (status <= 0) {
      std::fprintf(stderr, "bench_https_floor: no reply: %s\n", qPrintable(reply->errorString()));
      QCoreApplication::exit(1);
      return;
    }
    window.showReply(QStringLiteral("HTTP %1").arg(status));
    reply->deleteLater();
  });
  return app.exec();
}
