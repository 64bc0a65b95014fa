// Percentiles of per-iteration samples, which Google Benchmark does not report itself.
#pragma once

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <vector>

namespace bench {

// The nearest-rank percentile: the smallest sample that at least `percent` per cent of
// the samples do not exceed.
inline double percentile(std::vector<double> samples, double percent) {
  assert(!samples.empty() && "a percentile needs at least one sample");
  assert(percent > 0 && percent <= 100 && "a percentile lies in (0, 100]");
  const auto rank =
      static_cast<std::size_t>(std::ceil(percent / 100 * static_cast<double>(samples.size())));
  const auto nth = samples.begin() + static_cast<std::ptrdiff_t>(rank - 1);
  std::nth_element(samples.begin(), nth, samples.end());
  return *nth;
}

}  // namespace bench
