// The main of the benchmarks that make widgets or pictures: a QApplication on the offscreen
// platform, then the benchmarks of the program.
#include <QApplication>

#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
