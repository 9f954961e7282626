#include "platform/plat_sound_stand_in.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/plat_sound_device.h"

namespace {

using Clock = std::chrono::steady_clock;

// Blocks the thread may fall behind (the process stood still, the machine was busy) before it counts
// afresh from now instead of feeding them all at once: an output that underruns does not catch up.
constexpr int64_t kMostBlocksBehind = 4;

struct StandIn {
  std::mutex mutex;
  std::condition_variable wake;
  std::thread thread;
  PlatStandInFeed feed = nullptr;
  int32_t rate = 0;    // 0 while idle
  uint64_t runs = 0;   // one more each run: the thread then counts its blocks from the run's start
  bool end = false;
};
StandIn gStandIn;

// Block n of a run is due n blocks' time after its start, so that the blocks keep the output's rate
// however late each wake-up comes.
Clock::time_point Due(Clock::time_point start, int64_t blocks, int32_t rate) {
  const double seconds = static_cast<double>(blocks) * kPlatSoundBlockFrames / rate;
  return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

void Run() {
  std::unique_lock lock(gStandIn.mutex);
  uint64_t run = 0;
  Clock::time_point start;
  int64_t blocks = 0;
  while (!gStandIn.end) {
    if (gStandIn.rate <= 0) {
      gStandIn.wake.wait(lock);
      continue;
    }
    const int32_t rate = gStandIn.rate;
    const Clock::time_point now = Clock::now();
    if (run != gStandIn.runs) {
      run = gStandIn.runs;
      start = now;
      blocks = 0;
    }
    const Clock::time_point due = Due(start, blocks, rate);
    if (now < due) {
      gStandIn.wake.wait_until(lock, due);
      continue;
    }
    if (now >= Due(start, blocks + kMostBlocksBehind, rate)) {
      start = now;
      blocks = 0;
    }
    ++blocks;
    lock.unlock();
    gStandIn.feed(kPlatSoundBlockFrames);
    lock.lock();
  }
}

}  // namespace

bool plat_StandInBegin(PlatStandInFeed feed) {
  std::lock_guard lock(gStandIn.mutex);
  gStandIn.feed = feed;
  gStandIn.rate = 0;
  gStandIn.end = false;
  try {
    gStandIn.thread = std::thread(Run);
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void plat_StandInRun(int32_t rate) {
  std::lock_guard lock(gStandIn.mutex);
  gStandIn.rate = rate;
  ++gStandIn.runs;
  gStandIn.wake.notify_all();
}

void plat_StandInIdle() {
  std::lock_guard lock(gStandIn.mutex);
  gStandIn.rate = 0;
  gStandIn.wake.notify_all();
}

void plat_StandInEnd() {
  {
    std::lock_guard lock(gStandIn.mutex);
    gStandIn.end = true;
    gStandIn.wake.notify_all();
  }
  if (gStandIn.thread.joinable()) gStandIn.thread.join();
}
