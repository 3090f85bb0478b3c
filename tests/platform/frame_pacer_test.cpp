// The window's pacing and the turn's wait, on a clock of the test's own: turns of the main loop as
// the SDL backend runs them (the turn's wait, input, the frame's work, the pacer's wait, the
// present), on a display that the pacer paces and on one that paces through vsync. With late input
// the input a frame shows is read a margin before its present, and no frame comes late that came
// on time before; the margin follows the turns' cost.
#include "platform/sdl/frame_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/sdl/turn_margin.h"

namespace {

using namespace std::chrono_literals;
using platform::FramePacer;
using platform::TurnMargin;
using Clock = platform::PacerClock::Clock;
using Duration = Clock::duration;

class TestClock : public platform::PacerClock {
 public:
  Clock::time_point now{100s};
  // How late each sleep returns, by the number of the sleep (0-based).
  std::function<Duration(int)> wakeLateness = [](int) { return 20us; };
  int sleeps = 0;
  Duration spun{};

  Clock::time_point Now() override { return now; }
  void SleepUntil(Clock::time_point when) override {
    if (when > now) now = when;
    now += wakeLateness(sleeps++);
  }
  void Yield() override {
    now += 1us;
    spun += 1us;
  }
};

constexpr Duration k60Hz = std::chrono::nanoseconds(16666667);

// A display: presenting takes `presentCost`; with vsync it returns at the next vertical blank
// (blanks at whole periods from time 0) plus `returnLate`.
struct Display {
  bool vsync = false;
  Duration period = k60Hz;
  Duration presentCost = 300us;
  Duration returnLate = 50us;
};

struct Turn {
  Clock::time_point input;    // when the frame read its input
  Clock::time_point present;  // when its present began (vsync: the blank it was shown at)
};

class Loop {
 public:
  Loop(bool lateInput, int refreshHz, Display display) : display_(display) {
    pacer_.SetLateInput(lateInput);
    pacer_.SetRefreshRate(refreshHz);
    // The backend's start-up: black frames while the pacer probes, no turns.
    while (pacer_.Probing()) Present();
  }

  // One turn: PumpMessages (the turn's wait, then input), the frame's work, PresentFrame.
  // `pumps` > 1 is a fast-forward: several frames run per present.
  // With `idle`, idle work takes all the time IdleUntil gives before each turn's wait.
  Turn Run(Duration work, int pumps = 1, bool idle = false) {
    Turn turn{};
    for (int i = 0; i < pumps; ++i) {
      if (idle) {
        if (const auto until = pacer_.IdleUntil()) {
          ++idleSlots;
          idleTime += *until - clock_.now;
          clock_.now = *until;
        }
      }
      pacer_.WaitForTurn();
      if (i == 0) turn.input = clock_.now;
      clock_.now += work;
    }
    turn.present = Present();
    return turn;
  }

  int idleSlots = 0;
  Duration idleTime{};

  FramePacer& pacer() { return pacer_; }
  TestClock& clock() { return clock_; }

 private:
  Clock::time_point Present() {
    pacer_.BeforePresent();
    Clock::time_point shown = clock_.now;
    clock_.now += display_.presentCost;
    if (display_.vsync) {
      const auto sinceZero = clock_.now.time_since_epoch();
      shown = Clock::time_point((sinceZero / display_.period + 1) * display_.period);
      clock_.now = shown + display_.returnLate;
    }
    pacer_.AfterPresent();
    return shown;
  }

  Display display_;
  TestClock clock_;
  FramePacer pacer_{clock_};
};

// Presents that came more than half a period after their due time, after the first `settle`.
int LateFrames(const std::vector<Turn>& turns, Duration period, size_t settle = 0) {
  int late = 0;
  for (size_t i = std::max<size_t>(settle, 1); i < turns.size(); ++i) {
    if (turns[i].present - turns[i - 1].present > period + period / 2) ++late;
  }
  return late;
}

TEST(FramePacer, LateInputReadsTheFrameAMarginBeforeItsPresent) {
  struct Case {
    bool lateInput;
    bool vsync;
    int refreshHz;  // 0: the display does not tell
    Duration work;
    Duration mostInputAge;   // input to present, at most
    Duration leastInputAge;  // and at least
  };
  const Duration hz144 = std::chrono::nanoseconds(1000000000 / 144);
  const Case cases[] = {
      // The pacer paces (a virtual display): the turn sleeps until the margin before the deadline.
      {true, false, 0, 1ms, 2ms, 1ms},
      {true, false, 144, 1ms, 2ms, 1ms},
      {true, false, 0, 4ms, 6ms, 4ms},
      // The display paces through vsync: the margin before the predicted vertical blank.
      {true, true, 60, 1ms, 2ms, 1ms},
      // Standard: input right after the previous present, nearly a whole frame before its own.
      {false, false, 0, 1ms, k60Hz, k60Hz - 1ms},
      {false, true, 60, 1ms, k60Hz + 1ms, k60Hz - 1ms},
      {false, false, 144, 1ms, hz144, hz144 - 1ms},
  };
  for (const Case& c : cases) {
    const Duration period = c.refreshHz == 144 ? hz144 : k60Hz;
    Loop loop(c.lateInput, c.refreshHz, Display{c.vsync, c.vsync ? k60Hz : period});
    std::vector<Turn> turns;
    for (int i = 0; i < 600; ++i) turns.push_back(loop.Run(c.work));
    const auto where = ::testing::Message()
                       << "late input " << c.lateInput << ", vsync " << c.vsync << ", "
                       << c.refreshHz << " Hz, work " << c.work.count() << " ns";
    EXPECT_EQ(LateFrames(turns, period), 0) << where;
    for (size_t i = 300; i < turns.size(); ++i) {
      const Duration age = turns[i].present - turns[i].input;
      ASSERT_LE(age, c.mostInputAge) << where << ", turn " << i;
      ASSERT_GE(age, c.leastInputAge) << where << ", turn " << i;
      // Every present on its period (the pacer's schedule or the display's blanks).
      const Duration interval = turns[i].present - turns[i - 1].present;
      ASSERT_LE(interval > period ? interval - period : period - interval, 50us)
          << where << ", turn " << i;
    }
  }
}

TEST(FramePacer, TheTurnWaitsOncePerPresent) {
  // Fast-forward runs four frames per present: only the first of them waits.
  Loop loop(true, 0, Display{});
  for (int i = 0; i < 100; ++i) loop.Run(500us, 4);
  const int sleepsBefore = loop.clock().sleeps;
  std::vector<Turn> turns;
  for (int i = 0; i < 100; ++i) turns.push_back(loop.Run(500us, 4));
  // One sleep per present, the turn's: at 60 Hz the frame is not held back once ready.
  EXPECT_EQ(loop.clock().sleeps - sleepsBefore, 100);
  EXPECT_EQ(LateFrames(turns, k60Hz), 0);
  // The four frames' work is what the margin covers.
  EXPECT_GE(loop.pacer().Margin(), 2ms);

  // At 144 Hz the frame waits for its deadline as well: two sleeps per present.
  Loop fast(true, 144, Display{false, std::chrono::nanoseconds(1000000000 / 144)});
  for (int i = 0; i < 100; ++i) fast.Run(500us);
  const int fastBefore = fast.clock().sleeps;
  for (int i = 0; i < 100; ++i) fast.Run(500us);
  EXPECT_EQ(fast.clock().sleeps - fastBefore, 200);
}

TEST(FramePacer, IdleWorkHasTheWaitOncePerPresentAndCostsNoFrame) {
  struct Case {
    bool lateInput;
    bool vsync;
    int pumps;
  };
  for (const Case& c : {Case{true, false, 1}, Case{true, true, 1}, Case{false, false, 1},
                        Case{false, true, 1}, Case{true, false, 4}, Case{false, false, 4}}) {
    const auto where = ::testing::Message() << "late input " << c.lateInput << ", vsync "
                                            << c.vsync << ", " << c.pumps << " frames a present";
    Loop loop(c.lateInput, c.vsync ? 60 : 0, Display{c.vsync});
    std::vector<Turn> plain, idle;
    for (int i = 0; i < 300; ++i) plain.push_back(loop.Run(1ms, c.pumps));
    for (int i = 0; i < 300; ++i) idle.push_back(loop.Run(1ms, c.pumps, true));
    EXPECT_EQ(loop.idleSlots, 300) << where;
    // Most of the frame's spare time: over half a period, less what the turn itself needs.
    EXPECT_GT(loop.idleTime / 300, k60Hz / 2 - 1ms * c.pumps) << where;
    EXPECT_EQ(LateFrames(idle, k60Hz, 1), 0) << where;
    if (c.lateInput) {
      // The turn still reads its input a margin before its present.
      for (size_t i = 100; i < idle.size(); ++i) {
        ASSERT_LE(idle[i].present - idle[i].input, plain[i].present - plain[i].input + 500us)
            << where << ", turn " << i;
      }
    }
  }
}

TEST(FramePacer, ALoadedMachineMakesNoMoreLateFramesThanStandardInput) {
  // One wake-up in 40, at random, comes 5 ms late, as when other programs hold both processors.
  const auto loaded = [](int sleep) {
    const uint32_t hash = uint32_t(sleep) * 2654435761u;
    return (hash >> 16) % 40 == 0 ? Duration(5ms) : Duration(20us);
  };
  for (const bool vsync : {false, true}) {
    int late[2] = {};
    for (const bool lateInput : {false, true}) {
      Loop loop(lateInput, vsync ? 60 : 0, Display{vsync});
      loop.clock().wakeLateness = loaded;
      std::vector<Turn> turns;
      for (int i = 0; i < 3000; ++i) turns.push_back(loop.Run(1ms));
      late[lateInput] = LateFrames(turns, k60Hz);
      if (lateInput) {
        EXPECT_GE(loop.pacer().Margin(), 6ms) << "vsync " << vsync;
      }
    }
    // The margin learns the late wake-ups once a few have come: one alone is no reason to read
    // every frame's input earlier.
    EXPECT_LE(late[1], late[0] + 3) << "vsync " << vsync;
  }
}

TEST(FramePacer, SpinsOnlyWhatRecentWakeUpsWereLateBy) {
  struct Case {
    Duration wakeLateness;
    Duration spinTime;
  };
  const Case cases[] = {{20us, 100us}, {300us, 350us}, {1ms, 1050us}, {4ms, 1500us}};
  for (const Case& c : cases) {
    Loop loop(true, 0, Display{});
    loop.clock().wakeLateness = [&](int) { return c.wakeLateness; };
    for (int i = 0; i < 100; ++i) loop.Run(1ms);
    EXPECT_EQ(loop.pacer().SpinTime(), c.spinTime) << c.wakeLateness.count();
    const Duration spunBefore = loop.clock().spun;
    for (int i = 0; i < 100; ++i) loop.Run(1ms);
    EXPECT_LE((loop.clock().spun - spunBefore) / 100, c.spinTime) << c.wakeLateness.count();
  }
}

TEST(FramePacer, MissedBlanksGrowTheMarginAtOnce) {
  // The driver takes 3.3 ms per present, after the pacer's last look at the clock: the turns'
  // cost does not show it, only the blanks it makes the frames miss.
  Loop loop(true, 60, Display{true, k60Hz, 3300us});
  std::vector<Turn> turns;
  for (int i = 0; i < 60; ++i) turns.push_back(loop.Run(1ms));
  EXPECT_LE(LateFrames(turns, k60Hz), 3) << "1, 2 and then 4 ms of allowance";
  EXPECT_GE(loop.pacer().Margin(), 4400us);
  turns.clear();
  for (int i = 0; i < 60 * 15; ++i) turns.push_back(loop.Run(1ms));
  EXPECT_EQ(LateFrames(turns, k60Hz), 0);
}

TEST(TurnMargin, FollowsTheCostsUpAtOnceAndDownSlowly) {
  TurnMargin margin;
  margin.SetPeriod(k60Hz);
  for (int i = 0; i < TurnMargin::kWindow; ++i) margin.AddTurn(4ms);
  EXPECT_EQ(margin.Margin(), 5ms) << "the 99th percentile and its safety share";

  // One costly turn among 128 is not the 99th percentile; two are, and count at once.
  margin.AddTurn(10ms);
  EXPECT_EQ(margin.Margin(), 5ms);
  margin.AddTurn(10ms);
  EXPECT_EQ(margin.Margin(), 12500us);

  // Once they leave the window, the margin comes down over seconds, not at once.
  for (int i = 0; i < TurnMargin::kWindow; ++i) margin.AddTurn(4ms);
  EXPECT_GT(margin.Margin(), 11ms);
  for (int i = 0; i < 60 * 5; ++i) margin.AddTurn(4ms);  // five seconds
  EXPECT_GT(margin.Margin(), 6ms);
  EXPECT_LT(margin.Margin(), 9ms);
  for (int i = 0; i < 60 * 30; ++i) margin.AddTurn(4ms);
  EXPECT_LT(margin.Margin(), 5100us);
  EXPECT_GE(margin.Margin(), 5ms);
}

TEST(TurnMargin, CoversWakeUpsLateOftenButNotARareOne) {
  TurnMargin margin;
  margin.SetPeriod(k60Hz);
  for (int i = 0; i < TurnMargin::kWindow; ++i) margin.AddTurn(1ms, 100us);
  EXPECT_EQ(margin.Margin(), 1600us) << "cost, its safety, the usual lateness";
  // Two wake-ups 4 ms late among 128: the margin stays where it was.
  margin.AddTurn(1ms, 4ms);
  margin.AddTurn(1ms, 4ms);
  EXPECT_EQ(margin.Margin(), 1600us);
  // A third is a habit of this machine's: covered at once.
  margin.AddTurn(1ms, 4ms);
  EXPECT_EQ(margin.Margin(), 5500us);
}

TEST(TurnMargin, ALateTurnsCostCountsAtOnce) {
  struct Case {
    Duration lateCost;  // of one turn among cheap ones, whose frame came late
    Duration expected;
  };
  const Case cases[] = {
      {6ms, 7500us},  // one turn is no 99th percentile, but its lateness counts
      {15ms, k60Hz},  // never beyond a period: the turn then begins right after the present
      {40ms, TurnMargin::kFloor},  // a stall over a period: no margin would have covered it
  };
  for (const Case& c : cases) {
    TurnMargin margin;
    margin.SetPeriod(k60Hz);
    for (int i = 0; i < 200; ++i) margin.AddTurn(200us);
    EXPECT_EQ(margin.Margin(), TurnMargin::kFloor) << "cheap turns still get the floor";
    margin.AddTurn(c.lateCost);
    margin.NoteLateTurn();
    EXPECT_EQ(margin.Margin(), c.expected) << c.lateCost.count();
  }
}

TEST(TurnMargin, MissedBlanksAddAnAllowanceThatDoublesAndFadesOverAMinute) {
  struct Case {
    int missed;
    Duration expected;
  };
  const Case cases[] = {{1, TurnMargin::kFloor + 1ms}, {3, TurnMargin::kFloor + 4ms}, {6, k60Hz}};
  for (const Case& c : cases) {
    TurnMargin margin;
    margin.SetPeriod(k60Hz);
    for (int i = 0; i < 200; ++i) margin.AddTurn(200us);
    for (int i = 0; i < c.missed; ++i) margin.NoteMissedBlank();
    EXPECT_EQ(margin.Margin(), c.expected) << c.missed;
  }
  TurnMargin margin;
  margin.SetPeriod(k60Hz);
  for (int i = 0; i < 3; ++i) margin.NoteMissedBlank();
  for (int i = 0; i < 60 * 10; ++i) margin.AddTurn(200us);
  EXPECT_GT(margin.Margin(), TurnMargin::kFloor + 3ms);
  for (int i = 0; i < 60 * 50; ++i) margin.AddTurn(200us);
  EXPECT_LT(margin.Margin(), TurnMargin::kFloor + 2ms);
}

}  // namespace
