// The worker process of the bounded checks. The parent hands it each shape in OCCT's binary
// format (exact: every double, flag and tolerance as it stands) over a socket pair; the worker
// sends each step back as it has it, and a byte on a pipe of its own once the check has ended.
// The parent sleeps on that pipe alone, so it wakes once a check (or at the check's end of time),
// and then takes every step the worker sent. The worker is a fork of the process, so it runs the
// same OCCT code on the same shape as the check would in the process itself.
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

#include <algorithm>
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

// Reads (or, `out`, writes) `size` bytes whole; false where the other end has gone.
bool Whole(int fd, char* at, size_t size, bool out) {
  for (size_t done = 0; done < size;) {
    const ssize_t n = out ? write(fd, at + done, size - done) : read(fd, at + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, void* to, size_t size) {
  return Whole(fd, static_cast<char*>(to), size, false);
}

bool WriteAll(int fd, const void* from, size_t size) {
  return Whole(fd, const_cast<char*>(static_cast<const char*>(from)), size, true);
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
  sigset_t alarm;
  sigemptyset(&alarm);
  sigaddset(&alarm, SIGALRM);
  const itimerval every = {{0, 250000}, {0, 250000}};
  if (sigaction(SIGALRM, &action, nullptr) != 0 ||
      sigprocmask(SIG_UNBLOCK, &alarm, nullptr) != 0 ||  // the forking thread may block it
      setitimer(ITIMER_REAL, &every, nullptr) != 0)
    return false;
  return getppid() == parent;  // it may have gone before the watch began
}

// The steps of a check, sent as they are had. Where the next step is a short one (the counts after
// the validity, the end after the last measure), they are sent together: the parent wakes once.
class StepSender {
 public:
  StepSender(int fd, int done, bool volumeFollows)
      : fd_(fd), done_(done), volumeFollows_(volumeFollows) {}
  void operator()(const CheckStep& step) {
    steps_[n_++] = step;
    const bool longAhead = step.kind == CheckStep::kCounts ||
                           (step.kind == CheckStep::kArea && volumeFollows_);
    const bool last = step.kind == CheckStep::kDone || step.kind == CheckStep::kFailure;
    if (longAhead || last || n_ == kMost) {
      if (!WriteAll(fd_, steps_, n_ * sizeof(CheckStep))) _exit(0);
      n_ = 0;
    }
    const char end = 1;
    if (last && !WriteAll(done_, &end, 1)) _exit(0);
  }

 private:
  static constexpr size_t kMost = 4;
  int fd_;
  int done_;
  bool volumeFollows_;
  CheckStep steps_[kMost];
  size_t n_ = 0;
};

// The worker's life: a check for each request, until the parent closes its end (or goes: the
// worker then ends with it). It leaves through _exit only: no exit handlers, no buffers of the
// parent's written twice.
[[noreturn]] void Serve(int fd, int done) {
  for (;;) {
    Request request;
    if (!ReadAll(fd, &request, sizeof request)) _exit(0);
    if (request.mark != kRequestMark) _exit(2);
    const Measures measures = static_cast<Measures>(request.measures);
    StepSender sender(fd, done, WantsVolume(measures, request.solid != 0));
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

// Takes every byte the worker has sent on the parent's non-blocking end, into `into`: all it
// sent before it signalled the end of a check, or before it was stopped. False on an error
// (`error`).
bool Drain(int fd, std::string& into, int& error) {
  char chunk[4096];
  for (;;) {
    const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
    if (n > 0) {
      into.append(chunk, static_cast<size_t>(n));
      continue;
    }
    if (n == 0) return true;  // the worker's end is closed: nothing more can come
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
    if (errno == ECONNRESET) return true;
    error = errno;
    return false;
  }
}

// The worker of this process, if it has one.
class Worker {
 public:
  Worker() = default;
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  // At the process's end the worker is idle (checks take turns and end before their call
  // returns): it ends by itself once its end of the socket closes.
  ~Worker() {
    if (pid_ > 0 && owner_ == getpid() && fd_ >= 0) {
      close(fd_);
      fd_ = -1;
      Reap();
    }
    Forget();
  }

  // Whether the worker runs, started when there is none; false with `why` when none can be.
  // (A worker that has ended since is found by the first send to it, which fails.)
  bool Ready(std::string& why) {
    if (pid_ > 0 && owner_ != getpid()) Forget();  // this process is a fork: the worker is not ours
    return pid_ > 0 || Start(why);
  }
  int Talk() const { return fd_; }   // the socket: requests out, steps in
  int Ended() const { return done_; }  // a byte at the end of each check

  // Ends the worker (it may be in the middle of a check) and reaps it; what it sent stays to be
  // taken. The status it ended with.
  int Kill() {
    int status = 0;
    if (pid_ > 0 && owner_ == getpid()) {
      kill(pid_, SIGKILL);
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
    }
    pid_ = -1;
    return status;
  }

  // Ends the worker and lets go of its ends.
  int Stop() {
    const int status = Kill();
    Forget();
    return status;
  }

  // Reaps a worker whose end was found closed: it has ended or is ending; one that has not
  // ended a tenth of a second later is stopped.
  int Reap() {
    int status = 0;
    if (pid_ > 0 && owner_ == getpid()) {
      for (int wait = 0; wait < 100; ++wait) {
        const pid_t ended = waitpid(pid_, &status, WNOHANG);
        if (ended == pid_ || (ended < 0 && errno != EINTR)) {
          Forget();
          return status;
        }
        usleep(1000);
      }
    }
    return Stop();
  }

 private:
  bool Start(std::string& why) {
    int ends[2], done[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
      why = SystemError("OCCT's check was not run: no socket for its worker", errno);
      return false;
    }
    if (pipe2(done, O_CLOEXEC) != 0) {
      why = SystemError("OCCT's check was not run: no pipe for its worker", errno);
      close(ends[0]);
      close(ends[1]);
      return false;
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
      for (int fd : {ends[0], ends[1], done[0], done[1]}) close(fd);
      why = SystemError("OCCT's check was not run: no process for its worker", error);
      return false;
    }
    if (pid == 0) {
      close(ends[0]);
      close(done[0]);
      // Ended with the process that started it, however that ends (SIGKILL included), and at
      // once if it has already gone.
      if (!WatchParent(parent, fromMainThread)) _exit(0);
      Serve(ends[1], done[1]);
    }
    close(ends[1]);
    close(done[1]);
    pid_ = pid;
    fd_ = ends[0];
    done_ = done[0];
    owner_ = parent;
    const int flags = fcntl(fd_, F_GETFL);
    if (flags < 0 || fcntl(fd_, F_SETFL, flags | O_NONBLOCK) != 0) {
      why = SystemError("OCCT's check was not run: its worker's socket cannot be waited on", errno);
      Stop();
      return false;
    }
    return true;
  }

  void Forget() {
    if (fd_ >= 0) close(fd_);
    if (done_ >= 0) close(done_);
    pid_ = -1;
    fd_ = -1;
    done_ = -1;
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  int done_ = -1;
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

bool StartWorker(std::string& why) {
  const std::lock_guard<std::mutex> hold(TheLock());
  return TheWorker().Ready(why);
}

void StopWorker() {
  const std::lock_guard<std::mutex> hold(TheLock());
  TheWorker().Stop();
}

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
  for (int attempt = 0;; ++attempt) {
    if (!worker.Ready(why)) return WorkerEnd::kNotRun;
    int error = 0;
    const int fd = worker.Talk();
    Io io = Send(fd, reinterpret_cast<const char*>(&request), sizeof request, end, error);
    if (io == Io::kDone) io = Send(fd, bytes.data(), bytes.size(), end, error);
    if (io == Io::kDone) break;
    // A worker ended from outside since the last check is started again.
    if (io == Io::kClosed && attempt == 0) {
      worker.Stop();
      continue;
    }
    return Abandon(worker, io, error, why);
  }
  // The end of the check, or of its time; then every step the worker had sent.
  int error = 0;
  Io io = Wait(worker.Ended(), POLLIN, end, error);
  if (io == Io::kDone) {
    char ended = 0;
    ssize_t n;
    while ((n = read(worker.Ended(), &ended, 1)) < 0 && errno == EINTR) {
    }
    if (n < 0) {
      error = errno;
      io = Io::kError;
    } else if (n == 0) {
      io = Io::kClosed;  // the worker went in the middle of the check
    }
  }
  if (io == Io::kLate) worker.Kill();  // what it sent before stays to be taken
  std::string steps;
  if (!Drain(worker.Talk(), steps, error)) io = Io::kError;
  for (size_t at = 0; at + sizeof(CheckStep) <= steps.size(); at += sizeof(CheckStep)) {
    CheckStep step;
    std::memcpy(&step, steps.data() + at, sizeof step);
    step.text[sizeof step.text - 1] = '\0';
    take(step);
    if (io == Io::kDone && (step.kind == CheckStep::kDone || step.kind == CheckStep::kFailure))
      return WorkerEnd::kFinished;
  }
  if (io == Io::kDone) {  // it signalled the end without sending its last step
    worker.Stop();
    why = "OCCT's check ended without its results";
    return WorkerEnd::kBroken;
  }
  return Abandon(worker, io, error, why);
}

}  // namespace qkcheck
#endif
