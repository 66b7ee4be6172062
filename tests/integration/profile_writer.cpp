// Saves the profile over and over, the way the client does, for the test that kills it in the
// middle: loads the state, prints "ready", then saves 1000 times with lastMsgTime 1..1000 and
// prints "done".

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

#include "common/detached_task.h"
#include "state/prefs_store.h"
#include "state/profile.h"

Q_LOGGING_CATEGORY(lcWriter, "velka.profile_writer", QtInfoMsg)

namespace {

QCoro::Task<> writeMany()
{
  co_await Profile::init();
  std::puts("ready");
  std::fflush(stdout);
  for (int i = 1; i <= 1000; ++i) {
    Profile::data().messages.lastMsgTime = i;
    Profile::saveProfile();
  }
  PrefsStore::flush().waitForFinished();
  std::puts("done");
  std::fflush(stdout);
  QCoreApplication::exit(0);
}

} // namespace

int main(int argc, char *argv[])
{
  QCoreApplication app(argc, argv);
  QTimer::singleShot(0, &app, [] { runDetached(lcWriter, "writing the profile", writeMany()); });
  return app.exec();
}
