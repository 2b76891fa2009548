// The scratch of one transform on a plan.
#include "fft/transform_scratch.h"

namespace wsj {

TransformScratch::TransformScratch(LengthPlan &p, int32_T buffers) {
  if (p.length <= kPooledLength) {
    pooled_.emplace(p.length);
    work_ = **pooled_;
    return;
  }
  for (int32_T i = 0; i < buffers; ++i) {
    if (p.scratch[i] == nullptr) p.scratch[i] = allocate_owned<real_T>(p, workspace_buffer_doubles(p.length));
  }
  work_ = {p.scratch[0], p.scratch[1]};
}

}  // namespace wsj
