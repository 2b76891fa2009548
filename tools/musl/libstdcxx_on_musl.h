// Included first in every C++ unit of the musl build
// (cmake/x86_64-linux-musl.cmake).  libstdc++'s headers were configured for
// glibc; the few glibc names they refer to are given here in musl's terms.
// Only declarations: a call that reached one of them would fail to link.
#pragma once

// libstdc++ tests the glibc version; "a recent one" selects the portable
// choices (the compiler's isinf and isnan, pthread calls without weak
// references), all of which musl provides.
#define __GLIBC_PREREQ(major, minor) 1

#include <locale.h>
#include <pthread.h>
#include <time.h>

// glibc's name of the locale type (musl: locale_t), and the glibc
// extensions that <atomic>, <mutex> and <shared_mutex> declare uses of
// (musl has none; nothing here calls them).
typedef locale_t __locale_t;
extern "C" {
int pthread_cond_clockwait(pthread_cond_t *, pthread_mutex_t *, clockid_t, const struct timespec *);
int pthread_mutex_clocklock(pthread_mutex_t *, clockid_t, const struct timespec *);
int pthread_rwlock_clockrdlock(pthread_rwlock_t *, clockid_t, const struct timespec *);
int pthread_rwlock_clockwrlock(pthread_rwlock_t *, clockid_t, const struct timespec *);
}
