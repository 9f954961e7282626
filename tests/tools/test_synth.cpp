// The data generator's synthesised sounds, where their shape matters to how the game plays them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "tools/datagen/synth.h"

namespace {

// The motor loop is played looped at a rate that follows the throttle: it must close on itself
// without a click and keep its period as the pitch the rate is set for.
TEST(SynthMotorLoop, ClosesSmoothlyOnWholePeriodsWithThePeriodAsItsFundamental) {
  constexpr uint32_t kPeriod = 200, kPeriods = 110;
  const Samples loop = SynthMotorLoop(kPeriod, kPeriods, 91);
  ASSERT_EQ(loop.size(), kPeriod * kPeriods);
  const size_t n = loop.size();
  int32_t peak = 0, step = 0;
  for (size_t i = 0; i < n; ++i) {
    peak = std::max(peak, std::abs(static_cast<int32_t>(loop[i])));
    step = std::max(step, std::abs(loop[(i + 1) % n] - loop[i]));
  }
  // A sawtooth's drop is larger than its peak; a filtered note moves a fraction of it a sample,
  // the seam no more than elsewhere.
  EXPECT_LT(step, peak / 5);
  EXPECT_LT(std::abs(loop.front() - loop.back()), peak / 10);
  // The self-similarity over a lag is highest at the period, not at a harmonic's shorter one.
  double best = 0;
  uint32_t bestLag = 0;
  for (uint32_t lag = 20; lag <= kPeriod * 3 / 2; ++lag) {
    double sum = 0;
    for (size_t i = 0; i < n; ++i) sum += static_cast<double>(loop[i]) * loop[(i + lag) % n];
    if (sum > best) {
      best = sum;
      bestLag = lag;
    }
  }
  EXPECT_EQ(bestLag, kPeriod);
}

}  // namespace
