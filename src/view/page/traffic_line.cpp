/*
 * Writes the connection's time and rates into a label once a second and whenever the node emits
 * trafficChanged, as long as the label is seen. SeenWatch drives _sync, which starts or stops the
 * clock and the node's watching together; both sources end in _update, which passes the node's
 * figures to display. _watching records whether this label is registered with the node, so a
 * repeated signal registers nothing twice.
 */
#include "page/traffic_line.h"

#include <QTimer>

#include "control/node_logic.h"
#include "l10n/texts.h"
#include "ui/kit/scale.h"
#include "ui/kit/seen_watch.h"

namespace {

// Divides by 1024 up to four times: 12800 becomes 12.5 and takes K; past T the number just grows.
QString scaled(qint64 value, const char *unit)
{
  static const char *const prefixes[] = {"", "K", "M", "G", "T"};
  double amount = double(value);
  int prefix = 0;
  while (amount >= 1024 && prefix < 4) {
    amount /= 1024;
    ++prefix;
  }
  // Three figures at most: "820 B", "12.5 KB", "125 KB".
  const int decimals = prefix == 0 || amount >= 100 ? 0 : 1;
  return QString::number(amount, 'f', decimals) + QLatin1Char(' ') + QLatin1String(prefixes[prefix]) + QLatin1String(unit);
}

} // namespace

TrafficLine::TrafficLine(NodeLogic *node, const HomeStyle &style, QWidget *parent)
    : QLabel(parent), _node(node), _tick(new QTimer(this)), _seen(new SeenWatch(this))
{
  connect(_seen, &SeenWatch::changed, this, &TrafficLine::_sync);
  setObjectName(QStringLiteral("trafficLine"));
  setFont(Scale::font(style.trafficFont, QFont::Medium)); // its box is the application sheet's
  setAlignment(Qt::AlignCenter);
  setTextFormat(Qt::PlainText);
  // The figures are read aloud on demand, not at every second.
  setFocusPolicy(Qt::NoFocus);
  _tick->setInterval(1000);
  connect(_tick, &QTimer::timeout, this, &TrafficLine::_update);
  if (_node) connect(_node, &NodeLogic::trafficChanged, this, &TrafficLine::_update);
}

TrafficLine::~TrafficLine()
{
  // Ends the registration that _sync made, if the label goes while it is still watching.
  if (_node && _watching) _node->unwatchTraffic(this);
}

QString TrafficLine::duration(qint64 ms)
{
  // A negative time counts as zero. 3723000 ms is 3723 s, shown as 01:02:03.
  const qint64 seconds = std::max<qint64>(0, ms) / 1000;
  return QStringLiteral("%1:%2:%3")
      .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
      .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString TrafficLine::rate(qint64 bytesPerSecond)
{
  return scaled(bytesPerSecond, "B/s");
}

QString TrafficLine::size(qint64 bytes)
{
  return scaled(bytes, "B");
}

void TrafficLine::display(qint64 connectedMs, const CoreTraffic::Figures &figures)
{
  const Texts &s = Texts::current();
  const QString time = duration(connectedMs);
  if (figures.known) {
    setText(time + QStringLiteral("   ↑ ") + rate(figures.up) + QStringLiteral("   ↓ ") + rate(figures.down));
    setAccessibleName(s.trafficSpoken(time, rate(figures.up), rate(figures.down)));
    const QString totals = s.trafficTotals(size(figures.upTotal), size(figures.downTotal));
    setAccessibleDescription(totals);
    setToolTip(totals);
  } else {
    setText(time);
    setAccessibleName(s.trafficTime(time));
    setAccessibleDescription(QString());
    setToolTip(QString());
  }
  // Floats over the page, centred: its width follows the text.
  adjustSize();
  // Only x is set here; y stays where the line was placed.
  if (QWidget *page = parentWidget()) move((page->width() - width()) / 2, y());
}

void TrafficLine::_sync()
{
  const bool seen = _node && _seen->seen();
  if (seen == _watching) return;
  _watching = seen;
  if (seen) {
    _node->watchTraffic(this);
    _tick->start();
    // Fills the line at once: the first tick comes a second later.
    _update();
  } else {
    _tick->stop();
    if (_node) _node->unwatchTraffic(this);
  }
}

void TrafficLine::_update()
{
  // The connection to trafficChanged stays while the label is unseen, so a signal can still arrive
  // then.
  if (!_watching || !_node) return;
  display(_node->connectedForMs().value_or(0), _node->traffic());
}
