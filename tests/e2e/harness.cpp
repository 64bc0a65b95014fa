/*
 * Runs one end-to-end test. The Harness builds the frame set, a private X server, its own client
 * connection with the pointer parked, and the player process, in that order. Tests then poll the
 * window's client area, turn each reading into a frame number through the frame set, and collect
 * the changes in a FrameTrace. The waits poll until a condition holds, the program has ended or a
 * deadline passes, and their failures carry the trace and program_state. Input goes through the
 * harness's XClient; after stop_x_server, x() asserts.
 */
#include "harness.h"

#include <algorithm>
#include <cassert>
#include <thread>

namespace e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr milliseconds kScreenPoll{1};       // pause between two readings of the screen
constexpr milliseconds kWindowPoll{10};      // pause between two looks for the window
constexpr milliseconds kDoubleClickGap{60};  // between the two clicks, well within 500 ms
// Slow motion: how long the program may run before it is paused anyway, and how long the
// server gets to handle what the paused program sent.
constexpr std::chrono::microseconds kSlowMotionRun{2000};
constexpr std::chrono::microseconds kServerCatchUp{2000};
constexpr std::size_t kReadingsDescribed = 300;  // the last ones, in failure messages

// The sync returns only once the server has handled the pointer move, so the move is done before
// the constructor starts the program.
std::unique_ptr<XClient> connect_with_pointer_parked(const std::string& display_name) {
  auto client = std::make_unique<XClient>(display_name);
  client->move_pointer(client->screen_width() - 1, client->screen_height() - 1);
  client->sync();
  return client;
}

}  // namespace

std::filesystem::path player_executable() {
  return QOR_PLAYER_PATH;
}

std::filesystem::path frames_folder() {
  return QOR_FRAMES_DIR;
}

void FrameTrace::add(std::optional<int> frame) {
  // Only changes are kept, and repeated empty readings count as one too: readings 3 3 - - 4 are
  // stored as 3 - 4.
  if (readings.empty() || readings.back() != frame) {
    readings.push_back(frame);
  }
}

std::vector<int> FrameTrace::frames() const {
  std::vector<int> result;
  for (const auto& reading : readings) {
    if (reading) {
      result.push_back(*reading);
    }
  }
  return result;
}

std::string FrameTrace::describe() const {
  if (readings.empty()) {
    return "(no reading)";
  }
  std::string text;
  std::size_t first = 0;
  // Only the last kReadingsDescribed readings are written out: with 350 readings the text starts
  // with "(50 earlier readings) " and then lists indices 50 to 349.
  if (readings.size() > kReadingsDescribed) {
    first = readings.size() - kReadingsDescribed;
    text.append("(").append(std::to_string(first)).append(" earlier readings) ");
  }
  for (std::size_t i = first; i < readings.size(); ++i) {
    text += readings[i] ? std::to_string(*readings[i]) : "-";
    text += i + 1 < readings.size() ? " " : "";
  }
  return text;
}

::testing::AssertionResult one_change(const FrameTrace& trace, int before, int after) {
  // The readings are compared as optionals, so a leading no-frame reading fails the match:
  // readings - 3 4 fail, while 3 4 or 4 alone succeed for before 3 and after 4.
  if (trace.readings == std::vector<std::optional<int>>{before, after} ||
      trace.readings == std::vector<std::optional<int>>{after}) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "expected frame " << before << ", then only frame "
                                       << after << "; the screen showed: " << trace.describe();
}

// Members are built in their declaration order, so the program starts last, on a server whose
// pointer is already parked; the default destructor tears them down in reverse, program first.
Harness::Harness(const ServerOptions& options)
    : frames_(frames_folder()),
      server_(options),
      x_(connect_with_pointer_parked(server_.display_name())),
      program_(player_executable(), server_.display_name()) {}

Harness::~Harness() = default;

::testing::AssertionResult Harness::find_window(milliseconds timeout) {
  const auto deadline = steady_clock::now() + timeout;
  while (true) {
    window_ = x().find_window(program_.pid(), kTitle);
    if (window_) {
      return ::testing::AssertionSuccess();
    }
    // The window is looked for at least once, even with a zero timeout. The wait gives up early
    // once the program has ended, since no window can appear after that.
    if (program_.exit_status() || steady_clock::now() >= deadline) {
      return ::testing::AssertionFailure()
             << "no viewable window of the program on display " << server_.display_name()
             << " within " << timeout.count() << " ms; " << program_state();
    }
    std::this_thread::sleep_for(kWindowPoll);
  }
}

WindowId Harness::window() const {
  assert(window_ && "find the window first");
  return *window_;
}

XClient& Harness::x() {
  assert(x_ && "the X server has been stopped");
  return *x_;
}

std::optional<ScreenImage> Harness::read_client_area() {
  return x().read(window());
}

std::optional<int> Harness::frame_in(const ScreenImage& image) const {
  return frames_.find(image, kFrameLeft, kFrameTop);
}

std::optional<int> Harness::shown_frame() {
  const auto image = read_client_area();
  if (!image) {
    return std::nullopt;
  }
  return frame_in(*image);
}

FrameTrace Harness::watch(milliseconds span) {
  FrameTrace trace;
  const auto deadline = steady_clock::now() + span;
  // Unlike the waits, this keeps reading for the whole span even if the program ends.
  while (steady_clock::now() < deadline) {
    trace.add(shown_frame());
    std::this_thread::sleep_for(kScreenPoll);
  }
  return trace;
}

FrameTrace Harness::watch_frames(std::size_t frames_wanted, milliseconds timeout) {
  FrameTrace trace;
  const auto deadline = steady_clock::now() + timeout;
  // A frame counts again after a no-frame reading in between: readings 1 - 1 make frames() return
  // two entries.
  while (trace.frames().size() < frames_wanted && steady_clock::now() < deadline &&
         !program_.exit_status()) {
    trace.add(shown_frame());
    std::this_thread::sleep_for(kScreenPoll);
  }
  return trace;
}

// The program draws a frame with a request followed by a round trip that waits for the
// server to handle it. Holding the server grabbed while the program runs stops it at
// that wait with the drawing not yet done; pausing it there and then releasing the
// server lets the drawing, and nothing after it, reach the screen before the reading.
FrameTrace Harness::watch_start_in_slow_motion(std::size_t frames_wanted, milliseconds timeout) {
  FrameTrace trace;
  const auto deadline = steady_clock::now() + timeout;
  x().grab_server();
  while (trace.frames().size() < frames_wanted && steady_clock::now() < deadline) {
    // The program runs for at most kSlowMotionRun before it is paused anyway.
    program_.wait_until_sleeping(kSlowMotionRun);
    // If the program cannot be paused, the loop stops and returns the readings made so far.
    if (!program_.pause()) {
      break;
    }
    // The grab is released only while the program is paused, so the server handles the drawing it
    // already sent and nothing new.
    x().release_server();
    std::this_thread::sleep_for(kServerCatchUp);
    x().sync();
    // The window may not exist yet in the first steps, so it is looked for again in each step
    // until it is found.
    if (!window_) {
      window_ = x().find_window(program_.pid(), kTitle);
    }
    if (window_) {
      trace.add(shown_frame());
    }
    // The server is grabbed again before the program resumes, so its next drawing is held back
    // until the next pause.
    x().grab_server();
    program_.resume();
  }
  // Releases the grab taken last, whichever way the loop ended.
  x().release_server();
  return trace;
}

::testing::AssertionResult Harness::wait_for_frame(const std::function<bool(int)>& wanted,
                                                   std::string_view what, milliseconds timeout,
                                                   FrameTrace* trace) {
  FrameTrace own_trace;
  // Readings go into the caller's trace when one is given, so the caller can still inspect them
  // after a success.
  FrameTrace& seen = trace != nullptr ? *trace : own_trace;
  const auto deadline = steady_clock::now() + timeout;
  while (true) {
    const auto frame = shown_frame();
    seen.add(frame);
    if (frame && wanted(*frame)) {
      return ::testing::AssertionSuccess();
    }
    if (program_.exit_status() || steady_clock::now() >= deadline) {
      return failure("waited " + std::to_string(timeout.count()) + " ms for " + std::string(what),
                     seen);
    }
    std::this_thread::sleep_for(kScreenPoll);
  }
}

::testing::AssertionResult Harness::wait_for_frame(int frame, milliseconds timeout) {
  return wait_for_frame([frame](int shown) { return shown == frame; },
                        "frame " + std::to_string(frame), timeout);
}

::testing::AssertionResult Harness::wait_for_any_frame(milliseconds timeout) {
  return wait_for_frame([](int) { return true; }, "a frame", timeout);
}

::testing::AssertionResult Harness::wait_for_display_loop(milliseconds timeout) {
  const auto deadline = steady_clock::now() + timeout;
  auto found = find_window(timeout);
  if (!found) {
    return found;
  }
  // The time find_window used comes off the budget: if the window appears 3000 ms into a 10000 ms
  // timeout, 7000 ms remain. A negative remainder is clamped to zero, and wait_for_frame still
  // reads once.
  const auto left = std::chrono::duration_cast<milliseconds>(deadline - steady_clock::now());
  return wait_for_frame([](int frame) { return frame != 1; }, "a frame after frame 1",
                        std::max(left, milliseconds{0}));
}

::testing::AssertionResult Harness::wait_until_still(milliseconds still_for, milliseconds timeout,
                                                     int& frame) {
  FrameTrace seen;
  const auto deadline = steady_clock::now() + timeout;
  auto since = steady_clock::now();
  while (true) {
    const auto now = steady_clock::now();
    const auto reading = shown_frame();
    // The stillness clock restarts whenever the reading changes. With still_for 500 ms and frame 4
    // first read at 100 ms, the wait succeeds at the first reading of 4 at or after 600 ms. A run
    // of no-frame readings never succeeds.
    if (seen.readings.empty() || seen.readings.back() != reading) {
      since = now;
    }
    seen.add(reading);
    if (reading && now - since >= still_for) {
      frame = *reading;
      return ::testing::AssertionSuccess();
    }
    if (program_.exit_status() || now >= deadline) {
      return failure("waited " + std::to_string(timeout.count()) + " ms for one frame to stay " +
                         std::to_string(still_for.count()) + " ms",
                     seen);
    }
    std::this_thread::sleep_for(kScreenPoll);
  }
}

void Harness::type(std::string_view text) {
  x().type(text);
}

void Harness::press_escape() {
  x().tap_escape();
}

void Harness::move_to(int x_pixel, int y_pixel) {
  // If the window's place cannot be read, the pointer stays where it is, without an error.
  const auto place = x().place(window());
  if (place) {
    x().move_pointer(place->root_x + x_pixel, place->root_y + y_pixel);
  }
}

void Harness::click() {
  x().press_button();
  x().release_button();
}

void Harness::double_click() {
  click();
  // The pause between the clicks is well below a usual double-click interval, yet the two clicks
  // still reach the program as separate events.
  std::this_thread::sleep_for(kDoubleClickGap);
  click();
}

void Harness::request_close() {
  x().send_close_request(window());
}

void Harness::stop_x_server() {
  // The connection is dropped before the server stops, and x() asserts from then on. window_ keeps
  // its value.
  x_.reset();
  server_.stop();
}

void Harness::sync() {
  x().sync();
}

::testing::AssertionResult Harness::ends_within(milliseconds limit, Ending ending) {
  const auto start = steady_clock::now();
  // If the program is late, it is given another kStartTimeout so that the failure message can say
  // whether, and when, it ended.
  auto status = program_.wait_for_exit(limit);
  if (!status) {
    status = program_.wait_for_exit(kStartTimeout);
    const auto waited = std::chrono::duration_cast<milliseconds>(steady_clock::now() - start);
    return ::testing::AssertionFailure()
           << "the program did not end within " << limit.count() << " ms; "
           << (status ? "it ended after " : "it still ran after ") << waited.count() << " ms; "
           << program_state();
  }
  // kFailureStatus needs a normal exit with a non-zero code; an ending by a signal does not match
  // either kind.
  const bool as_expected =
      ending == Ending::kSuccess ? status->succeeded() : status->exited && status->code != 0;
  if (!as_expected) {
    return ::testing::AssertionFailure()
           << "expected "
           << (ending == Ending::kSuccess ? "exit status 0" : "a non-zero exit status") << "; "
           << program_state();
  }
  return ::testing::AssertionSuccess();
}

std::string Harness::program_state() {
  const auto status = program_.exit_status();
  std::string text = status ? "the program ended with " + status->describe()
                            : std::string("the program still runs");
  // Any standard error output the program produced is appended so that failures show it.
  const std::string errors = program_.standard_error();
  if (!errors.empty()) {
    text += "; its standard error:\n" + errors;
  }
  return text;
}

::testing::AssertionResult Harness::failure(std::string_view what, const FrameTrace& trace) {
  return ::testing::AssertionFailure()
         << what << "; the screen showed: " << trace.describe() << "; " << program_state();
}

}  // namespace e2e
