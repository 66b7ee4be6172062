#pragma once

#include <QList>

// The tunnel cores this process runs, read from /proc (Linux), for the tests that start them.

// Running, and not a zombie waiting for its parent.
bool alive(qint64 pid);
// The living velka_core processes whose parent is parent.
QList<qint64> cores(qint64 parent);

class NativeUtil;

// The core control of a test that stands in for the application root: made on first use, it
// lives until the process ends, as the client's does.
NativeUtil &testCoreControl();
