// A slide that honestly takes long to decode is no hang: while the decoder
// moves on, the service manager hears from the show (watchdog pings, and
// before the show is ready a longer start timeout), though the event loop
// stands still meanwhile.

#include "show.h"
#include "show_probe.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr Rgb kOtherColour{160, 60, 40};
// Large enough to take most of a second to decode on a fast machine.
constexpr int kSlowWidth = 20000, kSlowHeight = 13000;
constexpr auto kInterval = std::chrono::milliseconds(300);

class WatchdogProgressTest : public SandboxedTest {};

ProgramOptions Supervised(const NotifyListener& manager) {
  return {.env = {{"NOTIFY_SOCKET", manager.Address()}, {"WATCHDOG_USEC", "200000"}}};
}

// The longest time without a ping from the message holding `from` to the
// one holding `to`.
std::chrono::steady_clock::duration LongestSilence(NotifyListener& manager, const std::string& from,
                                                   const std::string& to) {
  std::chrono::steady_clock::duration longest{};
  std::optional<std::chrono::steady_clock::time_point> last;
  for (const NotifyMessage& message : manager.Messages()) {
    if (!last && message.text.find(from) != std::string::npos) last = message.received;
    if (!last) continue;
    const bool ping = message.text.find("WATCHDOG=1") != std::string::npos;
    const bool end = message.text.find(to) != std::string::npos;
    if (ping || end) {
      longest = std::max(longest, message.received - *last);
      last = message.received;
    }
    if (end) break;
  }
  return longest;
}

TEST_F(WatchdogProgressTest, ASlowSlideKeepsThePingsComingWhileItDecodes) {
  WriteShow({.interval = "300\n", .slides = {kSlideColour, kOtherColour}});
  WriteProgressiveJpeg(std::string(kDataDir) + "/2.jpg", kSlowWidth, kSlowHeight, kOtherColour);
  XServer x;
  NotifyListener manager;
  Program program(x, Supervised(manager));
  ASSERT_TRUE(manager.WaitForLine("READY=1")) << program.Describe() << manager.Describe();
  const auto ready = manager.LastTime("READY=1");
  ASSERT_TRUE(manager.WaitForLine("STATUS=slide 2 on screen", 120s)) << program.Describe() << manager.Describe();
  const auto decode = manager.LastTime("STATUS=slide 2 on screen") - ready - kInterval;
  ASSERT_GT(decode, 500ms) << "the slow slide decoded too fast to tell anything";
  // The loop's own pings come every 100 ms; without the decoder's the
  // silence would last the whole decode.
  EXPECT_LT(LongestSilence(manager, "READY=1", "STATUS=slide 2 on screen"), decode / 2) << manager.Describe();
  EXPECT_TRUE(program.Running()) << program.Describe();
}

TEST_F(WatchdogProgressTest, ASlowFirstSlidePushesTheStartTimeoutOn) {
  WriteShow({.interval = "0\n", .slides = {}});
  WriteProgressiveJpeg(std::string(kDataDir) + "/1.jpg", kSlowWidth, kSlowHeight, kSlideColour);
  XServer x;
  NotifyListener manager;
  Program program(x, Supervised(manager));
  ASSERT_TRUE(manager.WaitForLine("READY=1", 120s)) << program.Describe() << manager.Describe();
  std::vector<std::string> beforeReady;
  for (const NotifyMessage& message : manager.Messages()) {
    if (message.text == "READY=1") break;
    beforeReady.push_back(message.text);
  }
  EXPECT_NE(std::find_if(
                beforeReady.begin(), beforeReady.end(),
                [](const std::string& text) { return text.find("EXTEND_TIMEOUT_USEC=60000000") != std::string::npos; }),
            beforeReady.end())
      << manager.Describe();
}

}  // namespace
}  // namespace e2e
