// The transforms' scratch workspaces, handed out from a pool: one holder at
// a time, reused once given back.
#include "fft/workspace.h"

#include <vector>

#include "support.h"

namespace {

// With workspaces held (transforms running at once elsewhere), a transform
// works in buffers of its own; they hold the transform's values at every
// length, the short ones too (the sanitizer build catches a write past
// them).
TEST(Workspace, OwnBuffersHoldEveryLength) {
  const wsj::ScopedWorkspace first(wsj::kPooledLength), second(wsj::kPooledLength);
  for (const int32_T n : {1, 2, 3, 4, 5, 7, 8, 63, 64, 100}) {
    SCOPED_TRACE(n);
    const wsj::ScopedWorkspace own(n);
    ASSERT_NE(own->first, first->first);
    ASSERT_NE(own->first, second->first);
    for (creal_T *buffer : {wsj::complex_view(own->first), wsj::complex_view(own->second)}) {
      for (int32_T i = 0; i < n; ++i) buffer[i] = {1.0 * i, -1.0 * i};
    }

    // The inverse transform of n points works in such a buffer.
    const auto x = fft_test::random_complex(n, 300 + n);
    fft_test::ComplexArray column(x, false), y(1);
    g_fft(column.a, n, y.a);
    ASSERT_EQ(y.numel(), n);
    EXPECT_LE(fft_test::max_error(y.values(), reference::dft(fft_test::widen(x), n, true)),
              fft_test::inverse_dft_tolerance(n, fft_test::norm2(x)));
  }
}

// A pooled workspace is handed to one holder at a time, and reused once
// given back.
TEST(Workspace, PooledWorkspacesAreHandedOutOnce) {
  real_T *held[3] = {};
  {
    const wsj::ScopedWorkspace a(16), b(16);
    EXPECT_NE(a->first, b->first);
    held[0] = a->first;
    held[1] = b->first;
    const wsj::ScopedWorkspace c(16);
    EXPECT_NE(c->first, held[0]);
    EXPECT_NE(c->first, held[1]);
    held[2] = c->first;
  }
  const wsj::ScopedWorkspace again(16);
  EXPECT_TRUE(again->first == held[0] || again->first == held[1] || again->first == held[2]);
}

}  // namespace
