// The permanent plans of the spectrum length (1501 points), made once per
// process (thread-safe) and shared for its life: the plan of the fixed
// transforms over the stored tables (fft/stored_tables.h), and the plan of
// the run-time transforms of that length.  Only used when invariants are
// kept (fft/keep_invariants.h).
#pragma once

#include "fft/length_plan.h"

namespace wsj {

// The fixed transforms' plan over dv2, dv3 and dv4, complete from the start.
LengthPlan &fixed_plan();

// The run-time plan of the spectrum length: the fixed plan itself when the
// run-time table generator reproduces the stored tables bit for bit (then
// every value derived from them is the same too), else a complete plan of
// its own.
LengthPlan &run_time_spectrum_plan();

}  // namespace wsj
