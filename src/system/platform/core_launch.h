#pragma once

class QProcess;

// Ties one core's life to the client's, so that a client killed outright leaves no tunnel up.
// One per core start, kept until the core has ended.
class CoreLaunch
{
public:
  CoreLaunch() = default;
  ~CoreLaunch();
  CoreLaunch(const CoreLaunch &) = delete;
  CoreLaunch &operator=(const CoreLaunch &) = delete;

  // Before the start. Linux: the core asks the kernel for SIGTERM when the client ends
  // (PR_SET_PDEATHSIG). The kernel forgets that request when it starts a file that carries
  // capabilities, as the packaged core does (cap_net_admin), so the core also gets a guard: a
  // small process of its own, forked before the core's program starts, that holds the read end
  // of a pipe whose write end only the client holds. When the client ends in any way the pipe
  // closes, and the guard asks the core to end (SIGTERM, SIGKILL 2 s later). The guard ends with
  // the core. Windows: the core leads a process group of its own, so that it can be asked to end
  // with Ctrl+Break (ProcessEnd).
  void prepare(QProcess &process);
  // Once the core has started. Windows: the core joins a job object that ends it when the
  // client's last handle to the job closes, which the system does when the client ends in any
  // way. Linux: the client lets go of the guard's end of the pipe.
  void adopt(QProcess &process);

private:
  int _guardRead = -1;
  int _guardWrite = -1;
};
