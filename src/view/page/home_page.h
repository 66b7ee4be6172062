#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "core/core_status.h"
#include "page/tap_counter.h"

class ConnectRings;
class StartFailureLine;
class PageContext;
class TrafficLine;
class QLabel;
class QPushButton;

// "/home": the connect area with its turning rings and state label (and, while connected, the
// time connected and the speed each way over it; after a connect whose core did not start, why,
// with the log a press away), the location line that opens "/location",
// and the membership bar with the Renew button. Redrawn from NodeLogic and
// UserLogic whenever either notifies; five taps on the centre picture open the log viewer.
class HomePage : public QWidget
{
  Q_OBJECT
public:
  // clock: milliseconds for the hidden gesture; a steady clock when empty (tests move their own).
  explicit HomePage(PageContext &app, std::function<qint64()> clock = {}, QWidget *parent = nullptr);

  // One turn of the rings in a state, in milliseconds.
  static int ringPeriodMs(CoreStatus status);
  // The state picture (image name) of a state.
  static QString statePicture(CoreStatus status);
  // The state label of a state, in the current language.
  static QString stateLabel(CoreStatus status);
  // The tunnel's state in words, as a screen reader reads it from the connect control and hears
  // it when it changes ("Connected", "Reconnecting…").
  static QString stateText(CoreStatus status);
  // Its rules in the application's sheet: the membership bar's text, the Renew button, the
  // location line and the lines over the connect area.
  static QString sheetRules();

  ConnectRings *rings() const { return _rings; }
  TrafficLine *trafficLine() const { return _traffic; }
  StartFailureLine *startFailureLine() const { return _failure; }
  QLabel *membershipText() const { return _membership; }
  QPushButton *renewButton() const { return _renew; }

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  void _refresh();
  void _onAreaTapped();
  void _onCentreTapped();
  void _placeLocationLine();
  void _placeTrafficLine();

  PageContext &_app;
  std::function<qint64()> _clock;
  TapCounter _taps;
  std::optional<CoreStatus> _told; // the state a screen reader was last told of
  ConnectRings *_rings = nullptr;
  QPushButton *_location = nullptr;
  TrafficLine *_traffic = nullptr;
  StartFailureLine *_failure = nullptr;
  QWidget *_bar = nullptr;
  QLabel *_membership = nullptr;
  QPushButton *_renew = nullptr;
};
