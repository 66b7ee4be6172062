// The log viewer's refresh on a full log, beside its floor, measured in the same run:
//   20 new entries on a full log of 2,000, then the viewer's refresh (new rows in, dropped rows
//   out, the list laid out again)             vs the same 20 entries, then a deep copy of the log

#include <QApplication>

#include <benchmark/benchmark.h>

#include "core/core_log_buffer.h"
#include "data/http_api.h"
#include "page/log_view_style.h"
#include "page/log_viewer_page.h"
#include "state/profile.h"
#include "ui/kit/page_context.h"
#include "ui/kit/ui_host.h"
#include "ui/overlay/overlay_host.h"

namespace {

// Times the log page's refresh in a shown window, with a host that drops routes and toasts,
// answers alerts with false at once and returns no progress object. BenchContext hands the page
// this host and a log that the benchmark fills from outside. Both benchmarks start from 2,000
// added entries and add 20 more on each pass, so the gap between them is loadLogs against a list
// copy.
class QuietUi : public UiHost
{
public:
  void pushRoute(const QString &) override {}
  void replaceRoute(const QString &) override {}
  void resetToRoute(const QString &) override {}
  void popRoute() override {}
  bool canPopRoute() const override { return false; }
  void toast(const QString &) override {}
  void showLoading() override {}
  void dismissLoading() override {}
  QCoro::Task<bool> alert(Alert) override { co_return false; }
  void notice(const QString &, const QString &) override {}
  void openUrl(const QUrl &) override {}
  void openFolder(const QString &) override {}
  void setClipboard(const QString &) override {}
  std::unique_ptr<Progress> progress(const QString &, const QString &) override { return nullptr; }
};

class BenchContext : public PageContext
{
public:
  explicit BenchContext(QWidget *window) : _overlay(window) {}
  UiHost &ui() override { return _ui; }
  LocaleLogic *localeLogic() override { return nullptr; }
  OverlayHost &overlay() override { return _overlay; }
  HttpApi &api() override { return _api; }
  CoreLogBuffer *coreLog() override { return &log; }

  CoreLogBuffer log;

private:
  QuietUi _ui;
  OverlayHost _overlay;
  HttpApi _api{Profile::holder()};
};

const QString kLine = QStringLiteral("[STDOUT] INFO[0042] outbound/vless[node-17]: outbound connection to 203.0.113.17:443\n");

void addEntries(CoreLogBuffer &log, int count)
{
  for (int i = 0; i < count; ++i)
    log.add(kLine);
}

void BM_LogViewerRefresh(benchmark::State &state)
{
  QWidget window;
  window.resize(435, 470);
  BenchContext context(&window);
  addEntries(context.log, 2000);
  auto *viewer = new LogViewerPage(context, LogViewStyle::standard(), &window);
  viewer->resize(window.size());
  window.show();
  // Delivers the pending show, layout and paint events now, so that they do not fall into the
  // timed passes.
  QApplication::processEvents();
  for (auto _ : state) {
    addEntries(context.log, 20);
    // Called directly, and the loop itself hands out no events, so a repaint that Qt queues for
    // later is not run by it.
    viewer->loadLogs();
  }
}

void BM_LogViewerRefresh_Floor_CopyLog(benchmark::State &state)
{
  CoreLogBuffer log;
  addEntries(log, 2000);
  for (auto _ : state) {
    addEntries(log, 20);
    const QStringList shared = log.entries();
    // Copying the QStringList itself would only share its data. Building from the range allocates
    // a new list with one string per entry, though the characters stay shared through reference
    // counts.
    QStringList copy(shared.cbegin(), shared.cend());
    benchmark::DoNotOptimize(copy);
  }
}

} // namespace

BENCHMARK(BM_LogViewerRefresh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LogViewerRefresh_Floor_CopyLog)->Unit(benchmark::kMicrosecond);
