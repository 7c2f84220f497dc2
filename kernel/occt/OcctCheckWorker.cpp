// The worker process of the bounded checks. The parent hands it each shape in OCCT's binary
// format (exact: every double, flag and tolerance as it stands) over a socket pair and reads its
// steps as it has them; the worker is a fork of the process, so it runs the same OCCT code on the
// same shape as the check would in the process itself.
#include "OcctCheckWorker.h"

#if KERNEL_WITH_OCCT && !defined(_WIN32)
#include <BinTools.hxx>
#include <Standard_Failure.hxx>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <sstream>

namespace qkcheck {
namespace {

using Clock = std::chrono::steady_clock;

// What the parent sends for a check: this header, then `bytes` of the shape.
constexpr uint32_t kRequestMark = 0x51434b57;
struct Request {
  uint32_t mark = kRequestMark;
  int32_t measures = 0;
  int32_t solid = 0;
  uint32_t spare = 0;
  uint64_t bytes = 0;
};

std::string SystemError(const char* what, int error) {
  return std::string(what) + " (" + std::strerror(error) + ")";
}

// ---- the worker's side: blocking transfers of whole records ----

bool ReadAll(int fd, void* to, size_t size) {
  char* at = static_cast<char*>(to);
  for (size_t got = 0; got < size;) {
    const ssize_t n = read(fd, at + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

bool WriteAll(int fd, const void* from, size_t size) {
  const char* at = static_cast<const char*>(from);
  for (size_t sent = 0; sent < size;) {
    const ssize_t n = send(fd, at + sent, size - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// The process that started the worker, which the worker must not outlive.
pid_t g_parent = 0;

// Every quarter of a second the worker looks whether the process that started it is still
// there, and ends at once when it is not: however long OCCT's part runs, and whichever thread
// started the worker (the system's own signal at the parent's end follows the thread that
// forked, so it serves only a worker started from the main thread). getppid and _exit are safe
// in a signal handler.
void EndIfOrphaned(int) {
  if (getppid() != g_parent) _exit(0);
}

bool WatchParent(pid_t parent, bool fromMainThread) {
  g_parent = parent;
#if defined(__linux__)
  if (fromMainThread) prctl(PR_SET_PDEATHSIG, SIGKILL);
#else
  (void)fromMainThread;
#endif
  struct sigaction action = {};
  action.sa_handler = EndIfOrphaned;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  const itimerval every = {{0, 250000}, {0, 250000}};
  if (sigaction(SIGALRM, &action, nullptr) != 0 || setitimer(ITIMER_REAL, &every, nullptr) != 0)
    return false;
  return getppid() == parent;  // it may have gone before the watch began
}

// The steps of a check, sent as they are had. Where the next step is a short one (the counts after
// the validity, the end after the last measure), they are sent together: the parent wakes once.
class StepSender {
 public:
  StepSender(int fd, bool volumeFollows) : fd_(fd), volumeFollows_(volumeFollows) {}
  void operator()(const CheckStep& step) {
    steps_[n_++] = step;
    const bool longAhead = step.kind == CheckStep::kCounts ||
                           (step.kind == CheckStep::kArea && volumeFollows_);
    const bool last = step.kind == CheckStep::kDone || step.kind == CheckStep::kFailure;
    if (longAhead || last || n_ == kMost) {
      if (!WriteAll(fd_, steps_, n_ * sizeof(CheckStep))) _exit(0);
      n_ = 0;
    }
  }

 private:
  static constexpr size_t kMost = 4;
  int fd_;
  bool volumeFollows_;
  CheckStep steps_[kMost];
  size_t n_ = 0;
};

// The worker's life: a check for each request, until the parent closes its end (or goes: the
// worker then ends with it). It leaves through _exit only: no exit handlers, no buffers of the
// parent's written twice.
[[noreturn]] void Serve(int fd) {
  for (;;) {
    Request request;
    if (!ReadAll(fd, &request, sizeof request)) _exit(0);
    if (request.mark != kRequestMark) _exit(2);
    const Measures measures = static_cast<Measures>(request.measures);
    StepSender sender(fd, WantsVolume(measures, request.solid != 0));
    const TakeStep send = [&sender](const CheckStep& step) { sender(step); };
    std::string bytes;
    try {
      bytes.assign(request.bytes, '\0');
    } catch (...) {
      _exit(3);  // the parent hears that it ended without its results
    }
    if (!ReadAll(fd, bytes.data(), bytes.size())) _exit(0);
    TopoDS_Shape shape;
    bool read = false;
    CheckStep failure;
    failure.kind = CheckStep::kFailure;
    try {
      std::istringstream in(std::move(bytes));
      BinTools::Read(shape, in);
      read = true;
    } catch (const Standard_Failure& f) {
      failure.valid = 1;
      std::snprintf(failure.text, sizeof failure.text, "its shape could not be read: %s",
                    f.GetMessageString());
    } catch (const std::bad_alloc&) {
      failure.valid = 1;
      std::snprintf(failure.text, sizeof failure.text, "out of memory reading its shape");
    } catch (...) {
    }
    if (!read) {
      send(failure);
      continue;
    }
    RunOcctSteps(shape, measures, request.solid != 0, send);
  }
}

// ---- the parent's side: every wait bounded by the check's end ----

enum class Io { kDone, kLate, kClosed, kError };

// Waits until `fd` is ready for `events` or `end` has come.
Io Wait(int fd, short events, Clock::time_point end, int& error) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(end - Clock::now());
    if (left.count() <= 0) return Io::kLate;
    const int64_t ms = std::min<int64_t>((left.count() + 999) / 1000, 1 << 30);
    pollfd wait = {fd, events, 0};
    const int ready = poll(&wait, 1, static_cast<int>(ms));
    if (ready > 0) return Io::kDone;
    if (ready == 0) continue;  // the end is checked above
    if (errno == EINTR) continue;
    error = errno;
    return Io::kError;
  }
}

// Sends `size` bytes on the parent's non-blocking end by `end`.
Io Send(int fd, const char* data, size_t size, Clock::time_point end, int& error) {
  for (size_t sent = 0; sent < size;) {
    if (Clock::now() >= end) return Io::kLate;
    const ssize_t n = send(fd, data + sent, size - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const Io waited = Wait(fd, POLLOUT, end, error);
      if (waited != Io::kDone) return waited;
      continue;
    }
    if (n < 0 && errno != EPIPE && errno != ECONNRESET) {
      error = errno;
      return Io::kError;
    }
    return Io::kClosed;
  }
  return Io::kDone;
}

// Receives what has come, up to `room` bytes, once it has come by `end` (`got` bytes): what
// comes after the end is not taken.
Io Receive(int fd, char* into, size_t room, Clock::time_point end, size_t& got, int& error) {
  for (;;) {
    const Io waited = Wait(fd, POLLIN, end, error);
    if (waited != Io::kDone) return waited;
    const ssize_t n = recv(fd, into, room, 0);
    if (n > 0) {
      got = static_cast<size_t>(n);
      return Io::kDone;
    }
    if (n == 0) return Io::kClosed;
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
    if (errno == ECONNRESET) return Io::kClosed;
    error = errno;
    return Io::kError;
  }
}

// The worker of this process, if it has one.
class Worker {
 public:
  Worker() = default;
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  ~Worker() { Stop(); }

  // The parent's end of the worker, started when there is none; -1 with `why` when none can be.
  // (A worker that has ended since is found by the first send to it, which fails.)
  int Ready(std::string& why) {
    if (pid_ > 0 && owner_ != getpid()) Forget();  // this process is a fork: the worker is not ours
    return pid_ > 0 ? fd_ : Start(why);
  }

  // Stops the worker (it may be in the middle of a check) and reaps it; the status it ended with.
  int Stop() {
    int status = 0;
    if (pid_ > 0 && owner_ == getpid()) {
      kill(pid_, SIGKILL);
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
    }
    Forget();
    return status;
  }

  // Reaps a worker whose end was found closed: it has ended, or is ending (then it is stopped).
  int Reap() {
    int status = 0;
    if (pid_ > 0 && owner_ == getpid() && waitpid(pid_, &status, WNOHANG) == pid_) {
      Forget();
      return status;
    }
    return Stop();
  }

 private:
  int Start(std::string& why) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
      why = SystemError("OCCT's check was not run: no socket for its worker", errno);
      return -1;
    }
    const pid_t parent = getpid();
#if defined(__linux__)
    const bool fromMainThread = gettid() == parent;
#else
    const bool fromMainThread = false;
#endif
    // Nothing of the caller's output waits in a buffer that the worker could write out too.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
      const int error = errno;
      close(ends[0]);
      close(ends[1]);
      why = SystemError("OCCT's check was not run: no process for its worker", error);
      return -1;
    }
    if (pid == 0) {
      close(ends[0]);
      // Ended with the process that started it, however that ends (SIGKILL included), and at
      // once if it has already gone.
      if (!WatchParent(parent, fromMainThread)) _exit(0);
      Serve(ends[1]);
    }
    close(ends[1]);
    pid_ = pid;
    fd_ = ends[0];
    owner_ = parent;
    const int flags = fcntl(fd_, F_GETFL);
    if (flags < 0 || fcntl(fd_, F_SETFL, flags | O_NONBLOCK) != 0) {
      why = SystemError("OCCT's check was not run: its worker's socket cannot be waited on", errno);
      Stop();
      return -1;
    }
    return fd_;
  }

  void Forget() {
    if (fd_ >= 0) close(fd_);
    pid_ = -1;
    fd_ = -1;
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  pid_t owner_ = 0;  // the process that started it (a fork of this process inherits none)
};

// The worker and the lock that keeps one check at a time on it.
Worker& TheWorker() {
  static Worker worker;
  return worker;
}
std::mutex& TheLock() {
  static std::mutex lock;
  return lock;
}

// How a worker that went before its last step ended, in words.
std::string HowItEnded(int status) {
  if (WIFSIGNALED(status))
    return "OCCT's check ended on signal " + std::to_string(WTERMSIG(status)) + " (" +
           strsignal(WTERMSIG(status)) + ")";
  if (WIFEXITED(status))
    return "OCCT's check ended without its results (exit status " +
           std::to_string(WEXITSTATUS(status)) + ")";
  return "OCCT's check ended without its results";
}

// A transfer that did not complete: the worker is stopped, or reaped where it had gone.
WorkerEnd Abandon(Worker& worker, Io io, int error, std::string& why) {
  if (io == Io::kLate) {
    worker.Stop();
    return WorkerEnd::kLate;
  }
  if (io == Io::kClosed) {
    why = HowItEnded(worker.Reap());
    return WorkerEnd::kBroken;
  }
  worker.Stop();
  why = SystemError("OCCT's check could not be followed", error);
  return WorkerEnd::kBroken;
}

}  // namespace

WorkerEnd RunInWorker(const TopoDS_Shape& shape, Measures measures, bool solid, double seconds,
                      const TakeStep& take, std::string& why) {
  const Clock::time_point end =
      Clock::now() +
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  std::string bytes;
  try {
    std::ostringstream out;
    BinTools::Write(shape, out, Standard_False, Standard_False, BinTools_FormatVersion_CURRENT);
    bytes = std::move(out).str();
  } catch (const Standard_Failure& failure) {
    why = std::string("OCCT's check was not run: its shape could not be written for its worker: ") +
          failure.GetMessageString();
    return WorkerEnd::kNotRun;
  } catch (...) {
    why = "OCCT's check was not run: its shape could not be written for its worker";
    return WorkerEnd::kNotRun;
  }
  Request request;
  request.measures = static_cast<int32_t>(measures);
  request.solid = solid ? 1 : 0;
  request.bytes = bytes.size();

  const std::lock_guard<std::mutex> hold(TheLock());
  Worker& worker = TheWorker();
  int fd = -1;
  for (int attempt = 0;; ++attempt) {
    fd = worker.Ready(why);
    if (fd < 0) return WorkerEnd::kNotRun;
    int error = 0;
    Io io = Send(fd, reinterpret_cast<const char*>(&request), sizeof request, end, error);
    if (io == Io::kDone) io = Send(fd, bytes.data(), bytes.size(), end, error);
    if (io == Io::kDone) break;
    // A worker that went since the last check (with the thread that started it) is started again.
    if (io == Io::kClosed && attempt == 0) {
      worker.Stop();
      continue;
    }
    return Abandon(worker, io, error, why);
  }
  // The steps as they come, several at a time where the worker had several.
  char buffer[8 * sizeof(CheckStep)];
  size_t have = 0;
  for (;;) {
    size_t got = 0;
    int error = 0;
    const Io io = Receive(fd, buffer + have, sizeof buffer - have, end, got, error);
    if (io != Io::kDone) return Abandon(worker, io, error, why);
    have += got;
    size_t used = 0;
    for (; have - used >= sizeof(CheckStep); used += sizeof(CheckStep)) {
      CheckStep step;
      std::memcpy(&step, buffer + used, sizeof step);
      step.text[sizeof step.text - 1] = '\0';
      take(step);
      if (step.kind == CheckStep::kDone || step.kind == CheckStep::kFailure)
        return WorkerEnd::kFinished;
    }
    std::memmove(buffer, buffer + used, have - used);
    have -= used;
  }
}
}  // namespace qkcheck
#endif
