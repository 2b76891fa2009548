// The scratch of one transform on a plan: a pooled workspace for the
// lengths the pool serves, else two buffers the plan makes on first use and
// keeps (a plan of such a length is held by one caller at a time,
// fft/plan_cache.h), so repeated long transforms allocate nothing.
#pragma once

#include <optional>

#include "fft/length_plan.h"
#include "fft/workspace.h"

namespace wsj {

class TransformScratch {
 public:
  // p: held by this caller alone, unless its length is pooled.  buffers:
  // how many of the workspace's two buffers the transform uses (1: only
  // `first` is valid).
  TransformScratch(LengthPlan &p, int32_T buffers);
  TransformScratch(const TransformScratch &) = delete;
  TransformScratch &operator=(const TransformScratch &) = delete;
  const Workspace &operator*() const { return work_; }
  const Workspace *operator->() const { return &work_; }

 private:
  std::optional<ScopedWorkspace> pooled_;
  Workspace work_{};
};

}  // namespace wsj
