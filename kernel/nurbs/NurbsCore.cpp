// The pending error of each thread, the work stacks and the S_ allocators.
#include <cstdlib>
#include <numbers>

#include "NurbsInternal.h"

// A chunk taken from the system; its blocks follow the header.
struct GxStackChunk {
  GxStackChunk* next;
  uint64_t size;  // bytes after the header
};

namespace gx {

namespace {

constexpr uint32_t kReady = 0x4758534Bu;  // a stack that N_inurbs readied
constexpr uint64_t kDefaultLimit = uint64_t(1) << 31;
// Chunks grow with the stack: the first holds 1 KB (a record's own stack seldom needs more),
// each later one as much as the stack holds already, up to 64 KB (a work stack of a large fit).
constexpr uint64_t kFirstChunk = uint64_t(1) << 10;
constexpr uint64_t kChunkSize = uint64_t(1) << 16;
constexpr uint64_t kAlign = 16;
constexpr uint64_t kHeader = (sizeof(GxStackChunk) + kAlign - 1) / kAlign * kAlign;

struct PendingError {
  short type = 0;
  char label[16] = {};
};

// Every routine of the library sets and restores its label and clears the pending error, so
// these are read and written millions of times in a large import: in an ELF library they take
// the initial-exec model (an offset from the thread pointer, no call to find the module's
// block). The library is linked, never opened at run time, so its block is in the static area.
#if defined(__ELF__)
#define GX_THREAD_FAST __attribute__((tls_model("initial-exec")))
#else
#define GX_THREAD_FAST
#endif
thread_local PendingError t_error GX_THREAD_FAST;
thread_local const char* t_routine GX_THREAD_FAST = "";
thread_local int64_t t_allocations GX_THREAD_FAST = 0;
thread_local int64_t t_failAt GX_THREAD_FAST = 0;  // absolute allocation number that fails; 0: none

void SetLabel(char (&to)[16], const char* from) {
  size_t i = 0;
  if (from)
    for (; i + 1 < sizeof to && from[i]; ++i) to[i] = from[i];
  to[i] = '\0';
}

}  // namespace

Routine::Routine(const char* label) : m_saved(t_routine) {
  t_error.type = 0;
  t_error.label[0] = '\0';
  t_routine = label;
}

Routine::~Routine() { t_routine = m_saved; }

short Fail(short type) {
  if (t_error.type == 0) {
    t_error.type = type;
    SetLabel(t_error.label, t_routine);
  }
  return 1;
}

bool ErrorPending() { return t_error.type != 0; }

const char* CurrentRoutine() { return t_routine; }

void* Take(stacks* s, uint64_t bytes) {
  if (!s || s->ready != kReady) {
    Fail(kCorrupt);
    return nullptr;
  }
  ++t_allocations;
  if (t_failAt != 0 && t_allocations == t_failAt) {
    t_failAt = 0;
    Fail(kStorage);
    return nullptr;
  }
  if (bytes == 0) bytes = 1;
  if (bytes > (UINT64_MAX >> 2)) {
    Fail(kStorage);
    return nullptr;
  }
  const uint64_t need = (bytes + kAlign - 1) / kAlign * kAlign;
  if (s->next && static_cast<uint64_t>(s->end - s->next) >= need) {
    void* block = s->next;
    s->next += need;
    return block;
  }
  const uint64_t grow = s->bytes < kFirstChunk ? kFirstChunk : s->bytes < kChunkSize ? s->bytes : kChunkSize;
  const uint64_t size = need > grow / 2 ? need : grow;
  const uint64_t limit = s->limit ? s->limit : kDefaultLimit;
  if (s->bytes > limit || size + kHeader > limit - s->bytes) {
    Fail(kStorage);
    return nullptr;
  }
  void* raw = std::calloc(1, static_cast<size_t>(size + kHeader));
  if (!raw) {
    Fail(kStorage);
    return nullptr;
  }
  GxStackChunk* chunk = static_cast<GxStackChunk*>(raw);
  chunk->next = s->chunks;
  chunk->size = size;
  s->chunks = chunk;
  s->bytes += size + kHeader;
  unsigned char* data = static_cast<unsigned char*>(raw) + kHeader;
  if (size == need && s->next) {
    // A large block of its own: the current chunk stays the one to bump from. Keep the
    // newest chunk first in the list for release only.
    return data;
  }
  s->next = data + need;
  s->end = data + size;
  return data;
}

TempStack::TempStack() { N_inurbs(&m_stack); }
TempStack::~TempStack() { N_enurbs(&m_stack); }

void CosSinDeg(double degrees, double& c, double& s) {
  double r = std::fmod(degrees, 360.0);
  if (r < 0) r += 360.0;
  if (r == 0.0 || r == 360.0) {
    c = 1.0;
    s = 0.0;
  } else if (r == 90.0) {
    c = 0.0;
    s = 1.0;
  } else if (r == 180.0) {
    c = -1.0;
    s = 0.0;
  } else if (r == 270.0) {
    c = 0.0;
    s = -1.0;
  } else {
    const double a = degrees * (std::numbers::pi / 180.0);
    c = std::cos(a);
    s = std::sin(a);
  }
}

}  // namespace gx

using namespace gx;

namespace {

// The public allocators set their own error when they fail and leave a pending one alone when
// they succeed.
class Allocator {
 public:
  explicit Allocator(const char* label) : m_saved(t_error), m_routine(t_routine) {
    t_error = PendingError();
    t_routine = label;
  }
  ~Allocator() {
    t_routine = m_routine;
    if (t_error.type == 0) t_error = m_saved;
  }
  Allocator(const Allocator&) = delete;
  Allocator& operator=(const Allocator&) = delete;

 private:
  PendingError m_saved;
  const char* m_routine;
};

}  // namespace

extern "C" {

short E_errtyp(void) { return t_error.type == 0 ? static_cast<short>(-1150) : t_error.type; }

const char* E_errlab(void) { return t_error.label; }

void E_seterr(short type, const char* label) {
  t_error.type = type;
  SetLabel(t_error.label, label);
}

void E_clrerr(void) {
  t_error.type = 0;
  t_error.label[0] = '\0';
}

// N_inurbs and N_enurbs never fail and leave the pending error alone, so that a stack released
// on the way out of a failing call keeps that call's error.
short N_inurbs(stacks* s) {
  if (!s) return 1;
  s->chunks = nullptr;
  s->next = nullptr;
  s->end = nullptr;
  s->bytes = 0;
  s->limit = 0;
  s->ready = kReady;
  return 0;
}

short N_enurbs(stacks* s) {
  if (!s) return 1;
  if (s->ready != kReady) return 0;
  GxStackChunk* chunk = s->chunks;
  while (chunk) {
    GxStackChunk* next = chunk->next;
    std::free(chunk);
    chunk = next;
  }
  s->chunks = nullptr;
  s->next = nullptr;
  s->end = nullptr;
  s->bytes = 0;
  return 0;
}

void S_setlim(stacks* s, uint64_t bytes) {
  if (s) s->limit = bytes;
}

uint64_t S_bytes(const stacks* s) { return s ? s->bytes : 0; }

void S_failnt(int64_t k) { t_failAt = k > 0 ? t_allocations + k : 0; }

int64_t S_allocs(void) { return t_allocations; }

curve* S_getcus(stacks* s) {
  Allocator a("S_GETCUS");
  curve* c = static_cast<curve*>(Take(s, sizeof(curve)));
  if (c) c->n = -1;
  return c;
}

surface* S_getsus(stacks* s) {
  Allocator a("S_GETSUS");
  surface* f = static_cast<surface*>(Take(s, sizeof(surface)));
  if (f) f->n = f->m = -1;
  return f;
}

curve** S_getcua(int32_t n, stacks* s) {
  Allocator a("S_GETCUA");
  return TakeArray<curve*>(s, int64_t(n) + 1);
}

surface** S_getsua(int32_t n, stacks* s) {
  Allocator a("S_GETSUA");
  return TakeArray<surface*>(s, int64_t(n) + 1);
}

point* S_getp1d(int32_t n, stacks* s) {
  Allocator a("S_GETP1D");
  return TakeArray<point>(s, int64_t(n) + 1);
}

double* S_getr1d(int32_t n, stacks* s) {
  Allocator a("S_GETR1D");
  return TakeArray<double>(s, int64_t(n) + 1);
}

int32_t* S_geti1d(int32_t n, stacks* s) {
  Allocator a("S_GETI1D");
  return TakeArray<int32_t>(s, int64_t(n) + 1);
}

point** S_getp2d(int32_t n, int32_t m, stacks* s) {
  Allocator a("S_GETP2D");
  if (n < 0 || m < 0) return TakeArray<point*>(s, -1);
  return TakeRows<point>(s, int64_t(n) + 1, int64_t(m) + 1);
}

double** S_getr2d(int32_t n, int32_t m, stacks* s) {
  Allocator a("S_GETR2D");
  if (n < 0 || m < 0) return TakeArray<double*>(s, -1);
  return TakeRows<double>(s, int64_t(n) + 1, int64_t(m) + 1);
}

int32_t** S_geti2d(int32_t n, int32_t m, stacks* s) {
  Allocator a("S_GETI2D");
  if (n < 0 || m < 0) return TakeArray<int32_t*>(s, -1);
  return TakeRows<int32_t>(s, int64_t(n) + 1, int64_t(m) + 1);
}

rmatrix* S_getrma(int32_t nr, int32_t nc, short kind, int32_t size3, stacks* s) {
  Allocator a("S_GETRMA");
  rmatrix* m = static_cast<rmatrix*>(Take(s, sizeof(rmatrix)));
  if (!m) return nullptr;
  return AllocMatrix(m, nr, nc, kind, size3, s) ? m : nullptr;
}

}  // extern "C"
