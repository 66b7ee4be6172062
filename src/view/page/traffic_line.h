#pragma once

#include <QLabel>
#include <QPointer>

#include "core/core_traffic.h"
#include "page/home_style.h"

class NodeLogic;
class QTimer;
class SeenWatch;

// The line over the connect area while the tunnel is up: how long it has been up and the speed
// each way ("01:02:03   ↑ 1.2 MB/s   ↓ 8.4 MB/s"); the session's totals in its tooltip and its
// accessible description. It works only while someone can see it (shown, in a window that is
// shown and not minimised): then its clock ticks and the connection controller reads the core's
// figures for it; otherwise nothing is read or drawn.
class TrafficLine : public QLabel
{
  Q_OBJECT
public:
  TrafficLine(NodeLogic *node, const HomeStyle &style, QWidget *parent = nullptr);
  ~TrafficLine() override;

  // Shows these figures after this long a connection (the controller's, or a picture's).
  void display(qint64 connectedMs, const CoreTraffic::Figures &figures);
  // Whether it is being kept up to date now.
  bool isWatching() const { return _watching; }

  // "01:02:03"; hours go past 24.
  static QString duration(qint64 ms);
  // "820 B/s", "12.5 KB/s", "1.2 MB/s"
  static QString rate(qint64 bytesPerSecond);
  // "820 B", "12.5 KB", "3.4 GB"
  static QString size(qint64 bytes);

private:
  void _sync();
  void _update();

  QPointer<NodeLogic> _node;
  QTimer *_tick;
  SeenWatch *_seen;
  bool _watching = false;
};
