// The stores of recycled run-time plans: plans of long lengths kept within
// their budget, most recently used first, and the same bits from a kept plan
// as from a new one, on one thread or several.
#include "fft/plan_cache.h"

#include <thread>
#include <vector>

#include "fft/kernel_sets.h"
#include "fft/transform_plans.h"
#include "support.h"

namespace {

// Lengths beyond the slots: radix-2 (2^14, 2^15) and Bluestein (radix-2
// lengths 2^15 and 2^16).
constexpr int32_T kLongLengths[] = {1 << 14, 1 << 15, 10007, 20000};

std::vector<double> real_input(int32_T n) { return reference::Random(5000 + n).uniform_vector(n); }

// A plan handed back is the one the next caller of its length takes.
TEST(PlanCache, LongPlanIsTakenBackByItsLength) {
  for (const int32_T n : kLongLengths) {
    SCOPED_TRACE(n);
    wsj::LengthPlan *plan = wsj::new_run_time_plan(n, wsj::chosen_kernel_set());
    wsj::recycle_plan(plan);
    EXPECT_EQ(wsj::take_cached_plan(n), plan);
    EXPECT_EQ(wsj::take_cached_plan(n), nullptr);  // held now, by this caller alone
    wsj::recycle_plan(plan);
  }
}

// However many long plans are handed back, the kept ones fit the budget and
// the entry count, the newest is always kept, and the oldest go first.
TEST(PlanCache, LongPlansStayWithinBudgetAndEntries) {
  std::vector<int32_T> lengths;
  for (int32_T n = 9000; lengths.size() < 2 * wsj::kLongPlanEntries; n += 1001) lengths.push_back(n);
  for (const int32_T n : lengths) {
    wsj::recycle_plan(wsj::new_run_time_plan(n, wsj::chosen_kernel_set()));
    EXPECT_LE(wsj::kept_long_plan_bytes(), wsj::kLongPlanBudget);
  }
  wsj::LengthPlan *newest = wsj::take_cached_plan(lengths.back());
  ASSERT_NE(newest, nullptr);
  wsj::recycle_plan(newest);
  wsj::LengthPlan *oldest = wsj::take_cached_plan(lengths.front());
  EXPECT_EQ(oldest, nullptr);
  wsj::free_plan(oldest);
}

// A plan larger than the whole budget is freed, not kept (its size here is
// pretended: a real one holds more than a test should allocate).
TEST(PlanCache, PlanBeyondTheBudgetIsNotKept) {
  const int32_T n = 40000;
  wsj::LengthPlan *plan = wsj::new_run_time_plan(n, wsj::chosen_kernel_set());
  plan->bytes = wsj::kLongPlanBudget + 1;
  wsj::recycle_plan(plan);
  EXPECT_EQ(wsj::take_cached_plan(n), nullptr);
  EXPECT_LE(wsj::kept_long_plan_bytes(), wsj::kLongPlanBudget);
}

std::vector<creal_T> forward_kept(int32_T n) {
  const auto x = real_input(n);
  std::vector<creal_T> y(n);
  wsj::LengthData(n).forward(x.data(), n, y.data());
  return y;
}
std::vector<creal_T> inverse_kept(const std::vector<creal_T> &x) {
  const auto n = static_cast<int32_T>(x.size());
  std::vector<creal_T> y(n);
  wsj::LengthData(n).inverse(x.data(), n, y.data());
  return y;
}

// The first call makes a plan, the next ones take it back with its chirps
// and scratch: every call gives the bits of a plan made for it alone.
TEST(PlanCache, KeptPlanGivesTheBitsOfANewOne) {
  for (const int32_T n : kLongLengths) {
    SCOPED_TRACE(n);
    const auto x = real_input(n);
    std::vector<creal_T> fresh(n), fresh_back(n);
    wsj::LengthData(n, wsj::chosen_kernel_set()).forward(x.data(), n, fresh.data());
    wsj::LengthData(n, wsj::chosen_kernel_set()).inverse(fresh.data(), n, fresh_back.data());
    for (int32_T call = 0; call < 3; ++call) {
      const auto y = forward_kept(n);
      ASSERT_TRUE(fft_test::same_bits(y, fresh)) << "call " << call;
      ASSERT_TRUE(fft_test::same_bits(inverse_kept(y), fresh_back)) << "call " << call;
    }
  }
}

// Threads transforming long lengths at once, several of them the same
// length, each get the single-thread bits.
TEST(PlanCache, ConcurrentCallersGetTheSameBits) {
  std::vector<std::vector<creal_T>> expected;
  for (const int32_T n : kLongLengths) expected.push_back(forward_kept(n));
  constexpr int kThreads = 8;
  constexpr int kRounds = 4;
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        const std::size_t which = static_cast<std::size_t>(t + round) % std::size(kLongLengths);
        if (!fft_test::same_bits(forward_kept(kLongLengths[which]), expected[which])) ++mismatches[t];
      }
    });
  }
  for (std::thread &thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
  EXPECT_LE(wsj::kept_long_plan_bytes(), wsj::kLongPlanBudget);
}

}  // namespace
