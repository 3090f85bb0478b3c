// Key to screen, measured from outside: starts the real game under its own Xvfb, presses keys
// through XTEST and reads the window's pixels with XGetImage until the change shows. Measures the
// title menu's cursor (Down) and the pause screen in play (P, and P again to resume); watches
// every present of the window (the DAMAGE extension) for the present-to-present intervals and
// for each tap's time to the present that drew its change (the probe's own looks left out), and
// the game's main thread's processor time at the title. A benchmark, never a test:
//
//   bench_latency GAME BUILD_DIR [--hz 60|144] [--ini LINE]... [--taps N] [--display N]
//
// GAME is the zandrelle binary, BUILD_DIR holds its DATA; --hz 144 gives the virtual screen a
// 144 Hz mode; each --ini LINE goes into the zandrelle.ini of the fresh folder the game runs in.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "damage_watch.h"

namespace {

using Clock = std::chrono::steady_clock;
using Millis = std::chrono::duration<double, std::milli>;
namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "bench_latency: %s\n", why.c_str());
  std::exit(1);
}

void SleepMs(double ms) { std::this_thread::sleep_for(Millis(ms)); }

pid_t Spawn(const std::vector<std::string>& args, const std::string& folder,
            const std::vector<std::string>& env, const std::string& output) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
  for (const auto& e : env) putenv(strdup(e.c_str()));
  const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out >= 0) {
    dup2(out, 1);
    dup2(out, 2);
  }
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

// ---- Figures ------------------------------------------------------------------------------------

struct Summary {
  size_t count = 0;
  double mean = 0, median = 0, p95 = 0, p99 = 0, least = 0, most = 0;
};

Summary Summarise(std::vector<double> values) {
  Summary s;
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  auto rank = [&](double q) {
    return values[std::min(values.size() - 1, size_t(std::ceil(q * double(values.size()))) - 1)];
  };
  s.count = values.size();
  for (double v : values) s.mean += v;
  s.mean /= double(values.size());
  s.median = values.size() % 2 == 1
                 ? values[values.size() / 2]
                 : (values[values.size() / 2 - 1] + values[values.size() / 2]) / 2;
  s.p95 = rank(0.95);
  s.p99 = rank(0.99);
  s.least = values.front();
  s.most = values.back();
  return s;
}

// A key press and when the probe saw its change.
struct Tap {
  Clock::time_point pressed, seen;
};

std::vector<double> KeyToScreen(const std::vector<Tap>& taps) {
  std::vector<double> ms;
  for (const Tap& t : taps) ms.push_back(Millis(t.seen - t.pressed).count());
  return ms;
}

void PrintLatency(const char* what, const std::vector<double>& ms) {
  const Summary s = Summarise(ms);
  std::printf("%-22s %3zu taps: mean %6.2f ms  median %6.2f  p95 %6.2f  min %6.2f  max %6.2f\n",
              what, s.count, s.mean, s.median, s.p95, s.least, s.most);
}

// ---- Presents, as the X server draws them into the window
// ----------------------------------------

// A process of its own with its own connection: it notes the time of every damage event in a file
// (the monotonic clock is the same for both processes).
class PresentWatch {
 public:
  void Start(const std::string& displayName, Window window, const std::string& file) {
    file_ = file;
    pid_ = fork();
    if (pid_ != 0) return;
    Display* display = XOpenDisplay(displayName.c_str());
    const int eventType = display != nullptr ? WatchDamage(display, window) : -1;
    const int out = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (eventType < 0 || out < 0) _exit(1);
    for (;;) {
      XEvent event;
      XNextEvent(display, &event);
      const int64_t ns =
          std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
              .count();
      if (event.type == eventType && write(out, &ns, sizeof ns) != sizeof ns) _exit(1);
    }
  }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
    std::ifstream in(file_, std::ios::binary);
    int64_t ns = 0;
    while (in.read(reinterpret_cast<char*>(&ns), sizeof ns)) {
      times_.push_back(Clock::time_point(std::chrono::nanoseconds(ns)));
    }
    if (times_.empty()) Fail("no present of the window was seen (DAMAGE)");
  }
  // The last damage in (after, upto]; after Stop. The present that drew what was seen at `upto`.
  std::optional<Clock::time_point> LastIn(Clock::time_point after, Clock::time_point upto) const {
    const auto end = std::upper_bound(times_.begin(), times_.end(), upto);
    if (end == times_.begin() || *(end - 1) <= after) return std::nullopt;
    return *(end - 1);
  }
  // Presents (damage within a millisecond counts as one) from `from` on; after Stop.
  std::vector<Clock::time_point> Since(Clock::time_point from) const {
    std::vector<Clock::time_point> presents;
    for (const auto t : times_) {
      if (t < from) continue;
      if (presents.empty() || t - presents.back() > std::chrono::milliseconds(1)) {
        presents.push_back(t);
      }
    }
    return presents;
  }

 private:
  pid_t pid_ = 0;
  std::string file_;
  std::vector<Clock::time_point> times_;
};

struct Intervals {
  Summary summary;
  int late = 0;  // longer than one and a half periods
};

Intervals PresentIntervals(const std::vector<Clock::time_point>& presents, Clock::time_point to,
                           double periodMs) {
  std::vector<double> ms;
  for (size_t i = 1; i < presents.size() && presents[i] <= to; ++i) {
    ms.push_back(Millis(presents[i] - presents[i - 1]).count());
  }
  Intervals result;
  result.summary = Summarise(ms);
  for (double v : ms) result.late += v > periodMs * 1.5 ? 1 : 0;
  return result;
}

void PrintIntervals(const char* what, const Intervals& i) {
  std::printf("%-22s %5zu intervals: median %6.2f ms  p99 %6.2f  worst %6.2f  late %d\n", what,
              i.summary.count, i.summary.median, i.summary.p99, i.summary.most, i.late);
}

// ---- The game's window --------------------------------------------------------------------------

class Window_ {
 public:
  Window_(Display* display, Window window) : display_(display), window_(window) {
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    width_ = attributes.width;
    height_ = attributes.height;
    scale_ = std::min(width_ / 640.0, height_ / 480.0);
    if (scale_ >= 1) scale_ = std::floor(scale_);
    x0_ = int((width_ - 640 * scale_) / 2);
    y0_ = int((height_ - 480 * scale_) / 2);
  }
  int width() const { return width_; }
  int height() const { return height_; }

  // The pixels (0xRRGGBB) of a rectangle given in the game's 640 x 480 picture.
  std::vector<uint32_t> Grab(int x, int y, int w, int h) const {
    const int gx = x0_ + int(x * scale_);
    const int gy = y0_ + int(y * scale_);
    const int gw = std::max(1, int(w * scale_));
    const int gh = std::max(1, int(h * scale_));
    XImage* image =
        XGetImage(display_, window_, gx, gy, unsigned(gw), unsigned(gh), AllPlanes, ZPixmap);
    if (image == nullptr) Fail("cannot read the window's pixels");
    std::vector<uint32_t> pixels(size_t(gw) * size_t(gh));
    // The usual layout (32 bits, 0xRRGGBB in the machine's order) is read directly: asking Xlib
    // pixel by pixel would add most of a millisecond to every look, and so to every figure.
    const bool direct = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 &&
                        image->green_mask == 0xFF00 && image->blue_mask == 0xFF &&
                        image->byte_order == (std::endian::native == std::endian::little
                                                  ? LSBFirst
                                                  : MSBFirst);
    for (int row = 0; row < gh; ++row) {
      const char* line = image->data + size_t(row) * size_t(image->bytes_per_line);
      for (int col = 0; col < gw; ++col) {
        uint32_t pixel = 0;
        if (direct) {
          std::memcpy(&pixel, line + size_t(col) * 4, 4);
        } else {
          pixel = uint32_t(XGetPixel(image, col, row));
        }
        pixels[size_t(row) * size_t(gw) + size_t(col)] = pixel & 0xFFFFFFu;
      }
    }
    XDestroyImage(image);
    return pixels;
  }

 private:
  Display* display_;
  Window window_;
  int width_ = 0, height_ = 0, x0_ = 0, y0_ = 0;
  double scale_ = 1;
};

Window FindWindow(Display* display, Window root, const char* name) {
  Window rootOut = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, root, &rootOut, &parent, &children, &count) == 0) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) {
    char* title = nullptr;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, children[i], &attributes) &&
        attributes.map_state == IsViewable && XFetchName(display, children[i], &title) &&
        title != nullptr && std::strcmp(title, name) == 0) {
      found = children[i];
    }
    if (title != nullptr) XFree(title);
    if (found == 0) found = FindWindow(display, children[i], name);
  }
  if (children != nullptr) XFree(children);
  return found;
}

// A 144 Hz mode for the virtual screen, so the game sees a display that tells a rate its
// presents do not keep and paces itself at 144 Hz.
void SetRefreshRate(Display* display, int hz) {
  const Window root = DefaultRootWindow(display);
  XRRScreenResources* resources = XRRGetScreenResources(display, root);
  if (resources == nullptr || resources->noutput < 1) Fail("the X server has no RandR output");
  const RROutput output = resources->outputs[0];
  XRROutputInfo* info = XRRGetOutputInfo(display, resources, output);
  if (info == nullptr || info->crtc == 0) Fail("the X server's output has no CRTC");
  XRRModeInfo mode{};
  const std::string name = "1280x1024_" + std::to_string(hz);
  mode.width = 1280;
  mode.height = 1024;
  mode.hTotal = 1280;
  mode.vTotal = 1024;
  mode.dotClock = (unsigned long)hz * mode.hTotal * mode.vTotal;
  mode.name = const_cast<char*>(name.c_str());
  mode.nameLength = unsigned(name.size());
  const RRMode id = XRRCreateMode(display, root, &mode);
  XRRAddOutputMode(display, output, id);
  RROutput outputs[] = {output};
  if (XRRSetCrtcConfig(display, resources, info->crtc, CurrentTime, 0, 0, id, RR_Rotate_0, outputs,
                       1) != 0) {
    Fail("the X server refused the " + std::to_string(hz) + " Hz mode");
  }
  XRRFreeOutputInfo(info);
  XRRFreeScreenResources(resources);
  XSync(display, False);
}

// Processor time of a thread of the game, in seconds.
double ThreadSeconds(pid_t pid, pid_t tid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14 || i == 15) ticks += std::stod(field);  // utime, stime
  }
  return ticks / double(sysconf(_SC_CLK_TCK));
}

double ProcessSeconds(pid_t pid) {
  double total = 0;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    total += ThreadSeconds(pid, pid_t(std::stoi(task.path().filename().string())));
  }
  return total;
}

struct Options {
  std::string game;
  std::string build;
  int hz = 60;
  int taps = 40;
  int display = 0;
  std::vector<std::string> ini;
};

Options ParseOptions(int argc, char** argv) {
  Options o;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) Fail("missing value after " + arg);
      return argv[++i];
    };
    if (arg == "--hz") {
      o.hz = std::stoi(next());
    } else if (arg == "--taps") {
      o.taps = std::max(4, std::stoi(next()) / 4 * 4);
    } else if (arg == "--display") {
      o.display = std::stoi(next());
    } else if (arg == "--ini") {
      o.ini.push_back(next());
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 2) {
    Fail(
        "usage: bench_latency GAME BUILD_DIR [--hz 60|144] [--ini LINE]... [--taps N] "
        "[--display N]");
  }
  o.game = fs::absolute(positional[0]).string();
  o.build = fs::absolute(positional[1]).string();
  // A display number no X server holds.
  for (int n = 80 + int(getpid() % 100); o.display == 0; n = n % 900 + 81) {
    if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) &&
        !fs::exists("/tmp/.X" + std::to_string(n) + "-lock")) {
      o.display = n;
    }
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);
  if (!fs::exists(options.build + "/DATA")) Fail("no DATA in " + options.build);
  const std::string work =
      fs::temp_directory_path() / ("bench-latency-" + std::to_string(getpid()));
  fs::create_directories(work);
  fs::create_symlink(options.build + "/DATA", work + "/DATA");
  {
    std::ofstream ini(work + "/zandrelle.ini");
    for (const auto& line : options.ini) ini << line << "\n";
  }

  const std::string displayName = ":" + std::to_string(options.display);
  const pid_t xvfb =
      Spawn({"Xvfb", displayName, "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"},
            "", {}, work + "/xvfb.out");
  pid_t game = 0;
  auto cleanup = [&] {
    if (game > 0) kill(game, SIGKILL), waitpid(game, nullptr, 0);
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    std::error_code error;
    fs::remove_all(work, error);
  };
  static std::string xvfbLog;
  static pid_t xvfbPid = 0;
  xvfbLog = work + "/xvfb.out";
  xvfbPid = xvfb;
  static Display* mainDisplay = nullptr;
  // A window may go between listing it and asking about it (SDL makes the game's window anew for
  // its renderer while it starts): such a window is passed over. Other errors end the run.
  XSetErrorHandler([](Display* display, XErrorEvent* error) -> int {
    if (error->error_code == BadWindow) return 0;
    char text[256] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    Fail(std::string("X error: ") + text + " (request " + std::to_string(error->request_code) +
         ")");
  });
  XSetIOErrorHandler([](Display* lost) -> int {
    const int error = errno;
    std::ifstream in(xvfbLog);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const bool alive = waitpid(xvfbPid, nullptr, WNOHANG) == 0;
    Fail(std::string("lost the X server on the ") + (lost == mainDisplay ? "main" : "presents'") +
         " connection (" + std::strerror(error) + "; Xvfb " + (alive ? "still runs" : "ended") +
         "); its output: " + log.substr(log.size() > 1500 ? log.size() - 1500 : 0));
  });
  Display* display = nullptr;
  for (int i = 0; i < 100 && display == nullptr; ++i) {
    SleepMs(100);
    display = XOpenDisplay(displayName.c_str());
  }
  if (display == nullptr) cleanup(), Fail("Xvfb did not start on " + displayName);
  mainDisplay = display;
  if (options.hz != 60) SetRefreshRate(display, options.hz);
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
    cleanup(), Fail("the X server has no XTEST extension");
  }

  game = Spawn({options.game}, work, {"DISPLAY=" + displayName, "SDL_AUDIODRIVER=dummy"},
               work + "/game.out");
  Window window = 0;
  for (int i = 0; i < 600 && window == 0; ++i) {
    SleepMs(100);
    window = FindWindow(display, DefaultRootWindow(display), "Zandrelle");
    if (waitpid(game, nullptr, WNOHANG) == game) game = 0, cleanup(), Fail("the game ended");
  }
  if (window == 0) cleanup(), Fail("no window captioned Zandrelle within a minute");
  Window_ view(display, window);
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XWarpPointer(display, None, window, 0, 0, 0, 0, view.width() / 2, view.height() / 2);
  XSync(display, False);
  PresentWatch presents;
  presents.Start(displayName, window, work + "/presents.bin");
  const double periodMs = 1000.0 / options.hz;

  std::mt19937 chance(12345);
  std::uniform_real_distribution<double> gap(150.0, 350.0);
  auto press = [&](KeySym key, bool down) {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, key), down ? True : False, CurrentTime);
    XFlush(display);
  };
  auto tap = [&](KeySym key) {
    press(key, true);
    SleepMs(30);
    press(key, false);
  };
  // Presses the key and reads the rectangle until `shown` says the change is there: the press
  // and the time of the reply that showed it (nothing: not within a second).
  auto measure = [&](KeySym key, int x, int y, int w, int h,
                     const std::function<bool(const std::vector<uint32_t>&)>& shown) {
    XSync(display, False);
    press(key, true);
    const auto pressed = Clock::now();
    std::optional<Tap> seen;
    while (Clock::now() - pressed < std::chrono::seconds(1)) {
      const auto pixels = view.Grab(x, y, w, h);
      if (shown(pixels)) {
        seen = Tap{pressed, Clock::now()};
        break;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    press(key, false);
    return seen;
  };

  // The title's menu: the logo fades out, Z shows the menu, where Down moves the cursor (and Up
  // brings it back to the first entry). The cursor's row is the one of the four entry rows that
  // shows the left mark's colours (the menu darkens every fourth frame).
  constexpr int kMarkX = 192, kMarkW = 24, kMenuTop = 303, kRowHeight = 32, kRows = 4;
  auto cursorRowOf = [&](const std::vector<uint32_t>& pixels) {
    // The mark is yellow and orange; the background blue, its stars white.
    std::array<int, kRows> mark{};
    const size_t perRow = pixels.size() / kRows;
    for (size_t i = 0; i < perRow * kRows; ++i) {
      const int r = int((pixels[i] >> 16) & 0xFF), g = int((pixels[i] >> 8) & 0xFF);
      const int b = int(pixels[i] & 0xFF);
      if (r >= 0xA0 && g >= 0x40 && r >= b + 0x40) ++mark[i / perRow];
    }
    const auto marked = std::max_element(mark.begin(), mark.end());
    const int others = std::accumulate(mark.begin(), mark.end(), 0) - *marked;
    return *marked >= 20 && others < *marked / 4 ? int(marked - mark.begin()) : -1;
  };
  auto cursorRow = [&] {
    return cursorRowOf(view.Grab(kMarkX, kMenuTop, kMarkW, kRows * kRowHeight));
  };
  auto cursorMoves = [&](KeySym key) -> std::optional<Tap> {
    const int before = cursorRow();
    if (before < 0) return std::nullopt;
    return measure(key, kMarkX, kMenuTop, kMarkW, kRows * kRowHeight,
                   [&](const std::vector<uint32_t>& pixels) {
                     const int now = cursorRowOf(pixels);
                     return now >= 0 && now != before;
                   });
  };
  bool menu = false;
  SleepMs(3000);
  for (int attempt = 0; attempt < 30 && !menu; ++attempt) {
    tap(XK_z);
    SleepMs(500);
    if (cursorRow() != 0) continue;
    menu = cursorMoves(XK_Down).has_value();
    SleepMs(200);
    if (menu && !cursorMoves(XK_Up)) cleanup(), Fail("the menu cursor did not come back");
  }
  if (!menu) cleanup(), Fail("the title menu never showed");

  // The title at rest: processor time and presents.
  SleepMs(1000);
  const auto restFrom = Clock::now();
  const double mainBefore = ThreadSeconds(game, game);
  const double allBefore = ProcessSeconds(game);
  SleepMs(10000);
  const double mainSeconds = ThreadSeconds(game, game) - mainBefore;
  const double allSeconds = ProcessSeconds(game) - allBefore;
  const auto restTo = Clock::now();
  const double restSeconds = std::chrono::duration<double>(restTo - restFrom).count();

  // The menu cursor: Down moves it; a multiple of four taps brings it back to the first entry.
  std::vector<Tap> cursor;
  const auto cursorFrom = Clock::now();
  for (int i = 0; i < options.taps; ++i) {
    const auto moved = cursorMoves(XK_Down);
    if (!moved) cleanup(), Fail("the menu cursor did not move within a second");
    cursor.push_back(*moved);
    SleepMs(gap(chance));
  }
  const auto cursorTo = Clock::now();

  // Play: the pause screen's word PAUSED, its pure white pixels learnt from a first pause.
  tap(XK_z);
  SleepMs(2000);
  // Its word and lines are the bright pixels two pause screens, a second of play apart, share
  // (the darkened play behind them differs).
  constexpr int kWordX = 90, kWordY = 105, kWordW = 470, kWordH = 170;
  auto pauseScreen = [&] {
    tap(XK_p);
    SleepMs(800);
    const auto pixels = view.Grab(kWordX, kWordY, kWordW, kWordH);
    tap(XK_p);
    SleepMs(1000);
    return pixels;
  };
  const auto first = pauseScreen();
  const auto second = pauseScreen();
  std::vector<size_t> word;
  for (size_t i = 0; i < first.size(); ++i) {
    const uint32_t p = first[i];
    const int light = int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
    if (p == second[i] && light > 300) word.push_back(i);
  }
  if (word.size() < 300) cleanup(), Fail("no pause screen seen after P in play");
  auto wordShown = [&](const std::vector<uint32_t>& pixels) {
    size_t same = 0;
    for (size_t i : word) same += pixels[i] == first[i] ? 1 : 0;
    return double(same) / double(word.size());
  };
  std::vector<Tap> pause, resume;
  const auto playFrom = Clock::now();
  for (int i = 0; i < options.taps; ++i) {
    SleepMs(gap(chance));
    const auto on = measure(XK_p, kWordX, kWordY, kWordW, kWordH,
                            [&](const auto& pixels) { return wordShown(pixels) > 0.9; });
    if (!on) break;  // the game ended (the ship lost): P no longer pauses
    pause.push_back(*on);
    SleepMs(gap(chance));
    const auto off = measure(XK_p, kWordX, kWordY, kWordW, kWordH,
                             [&](const auto& pixels) { return wordShown(pixels) < 0.5; });
    if (!off) break;
    resume.push_back(*off);
  }
  const auto playTo = Clock::now();

  press(XK_Escape, true);
  SleepMs(300);
  press(XK_Escape, false);
  int status = -1;
  for (int i = 0; i < 50; ++i) {
    if (waitpid(game, &status, WNOHANG) == game) {
      game = 0;
      break;
    }
    SleepMs(100);
  }
  presents.Stop();
  cleanup();
  const Intervals atRest = PresentIntervals(presents.Since(restFrom), restTo, periodMs);

  std::printf("display %d Hz (%dx%d window), zandrelle.ini:", options.hz, view.width(),
              view.height());
  for (const auto& line : options.ini) std::printf(" [%s]", line.c_str());
  std::printf("%s\n", options.ini.empty() ? " (none)" : "");
  PrintLatency("title menu cursor", KeyToScreen(cursor));
  PrintLatency("pause in play", KeyToScreen(pause));
  PrintLatency("resume", KeyToScreen(resume));
  // The same taps to the present that drew the change (its damage event), without the time the
  // probe's looks add.
  auto toPresent = [&](const std::vector<Tap>& taps) {
    std::vector<double> ms;
    for (const Tap& t : taps) {
      if (const auto drawn = presents.LastIn(t.pressed, t.seen)) {
        ms.push_back(Millis(*drawn - t.pressed).count());
      }
    }
    return ms;
  };
  PrintLatency("cursor, to its present", toPresent(cursor));
  PrintLatency("pause, to its present", toPresent(pause));
  PrintLatency("resume, to its present", toPresent(resume));
  PrintIntervals("presents, title", atRest);
  PrintIntervals("presents, cursor taps",
                 PresentIntervals(presents.Since(cursorFrom), cursorTo, periodMs));
  PrintIntervals("presents, play/pause",
                 PresentIntervals(presents.Since(playFrom), playTo, periodMs));
  std::printf("processor at the title: main thread %.1f %% of a core, whole game %.1f %%\n",
              100.0 * mainSeconds / restSeconds, 100.0 * allSeconds / restSeconds);
  return 0;
}
