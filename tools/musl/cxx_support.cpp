// The language-support functions of C++ (and the few of libstdc++'s
// run-time parts) that the library and the fingerprint program call, for the musl build (cmake/x86_64-linux-musl.cmake),
// which has no libstdc++ of its own.  Both are built without exceptions, so
// each failure report ends the program, as libstdc++ does when it cannot
// throw.
#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {
[[noreturn]] void fail(const char *what) {
  std::fprintf(stderr, "fatal: %s\n", what);
  std::abort();
}
}  // namespace

const std::nothrow_t std::nothrow{};

void *operator new(std::size_t size) {
  void *p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) fail("out of memory");
  return p;
}
void *operator new[](std::size_t size) { return operator new(size); }
void *operator new(std::size_t size, const std::nothrow_t &) noexcept { return std::malloc(size == 0 ? 1 : size); }
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept { return std::malloc(size == 0 ? 1 : size); }
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }
void operator delete[](void *p, std::size_t) noexcept { std::free(p); }

namespace std {
void __throw_bad_alloc() { fail("out of memory"); }
void __throw_bad_array_new_length() { fail("bad array length"); }
void __throw_length_error(const char *what) { fail(what); }
void __throw_logic_error(const char *what) { fail(what); }
void __throw_out_of_range_fmt(const char *what, ...) { fail(what); }
void __throw_system_error(int) { fail("system error"); }

// std::call_once hands the call to pthread_once through these (the
// thread-local form libstdc++ uses where threads have TLS).
__thread void *__once_callable;
__thread void (*__once_call)();
}  // namespace std

extern "C" void __once_proxy() { std::__once_call(); }

extern "C" void __cxa_pure_virtual() { fail("pure virtual call"); }

// Guards of function-local statics (Itanium C++ ABI): the first byte of the
// guard is set once the object is made.  One recursive lock serialises the
// first calls (one static's constructor may reach another's).
namespace {
pthread_once_t guard_lock_once = PTHREAD_ONCE_INIT;
pthread_mutex_t guard_lock;
void make_guard_lock() {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(&guard_lock, &attributes);
  pthread_mutexattr_destroy(&attributes);
}
bool made(const uint64_t *guard) { return __atomic_load_n(reinterpret_cast<const unsigned char *>(guard), __ATOMIC_ACQUIRE) != 0; }
}  // namespace

extern "C" int __cxa_guard_acquire(uint64_t *guard) {
  if (made(guard)) return 0;
  pthread_once(&guard_lock_once, make_guard_lock);
  pthread_mutex_lock(&guard_lock);
  if (made(guard)) {
    pthread_mutex_unlock(&guard_lock);
    return 0;
  }
  return 1;
}

extern "C" void __cxa_guard_release(uint64_t *guard) {
  __atomic_store_n(reinterpret_cast<unsigned char *>(guard), 1, __ATOMIC_RELEASE);
  pthread_mutex_unlock(&guard_lock);
}

extern "C" void __cxa_guard_abort(uint64_t *) { pthread_mutex_unlock(&guard_lock); }
