// Game controllers: SDL's controller events as the game's keys, the controllers opened
// and closed as they come and go, and the thread that says when they have news.

#include "platform/sdl/game_controller.h"

#include <fcntl.h>
#include <linux/netlink.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/keyboard.h"

namespace {

// The stick counts as pushed past half way, and as let go once back within three
// eighths of the way: in between it stays as it was.
constexpr int StickPushedBeyond = 16384;
constexpr int StickLetGoWithin = 12288;

// A controller whose device file cannot be watched (a virtual one, one reached some
// other way than through a device file) is polled this often instead.
constexpr int UnwatchedPollMilliseconds = 4;
// Where neither kind of hot-plug notice is to be had, how often to look for
// controllers plugged in; SDL's own fallback looks no more often.
constexpr int HotPlugPollMilliseconds = 3000;
constexpr int NoTimeout = -1;

// The netlink group on which udev tells of devices once it has set them up (the
// kernel's own, earlier notices go to group 1): SDL hears of them on the same group.
constexpr uint32_t UdevNoticeGroup = 2;
constexpr size_t UdevNoticeSize = 8192;
constexpr size_t DeviceReadSize = 4096;
constexpr uint32_t DirectoryChanges = IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO;
constexpr const char* DeviceDirectory = "/dev";
constexpr const char* InputDirectory = "/dev/input";

TranslatedKeys Typed(uint8_t code) {
  TranslatedKeys keys;
  keys.codes = {code};
  return keys;
}

TranslatedKeys Extended(uint8_t scanCode) {
  TranslatedKeys keys;
  keys.codes = {Key::Extended, scanCode};
  return keys;
}

TranslatedKeys KeysOfButton(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Extended(ScanCode::Left);
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Extended(ScanCode::Right);
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Extended(ScanCode::Down);
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
    case SDL_CONTROLLER_BUTTON_A: return Extended(ScanCode::Up);
    case SDL_CONTROLLER_BUTTON_B: return Typed(Key::Space);
    case SDL_CONTROLLER_BUTTON_START: return Typed(Key::Enter);
    case SDL_CONTROLLER_BUTTON_BACK: return Typed(Key::Esc);
    default: return {};
  }
}

// Where one axis of the stick is: pushed towards its negative end (left, up), towards
// its positive end (right, down), or neither.
enum class StickSide { Centre, Negative, Positive };

StickSide SideAfter(StickSide before, int value) {
  if (value > StickPushedBeyond) return StickSide::Positive;
  if (value < -StickPushedBeyond) return StickSide::Negative;
  if (before == StickSide::Positive && value > StickLetGoWithin) return StickSide::Positive;
  if (before == StickSide::Negative && value < -StickLetGoWithin) return StickSide::Negative;
  return StickSide::Centre;
}

struct Controller {
  SDL_GameController* handle = nullptr;
  StickSide x = StickSide::Centre;
  StickSide y = StickSide::Centre;
};

// A push past half way is a key; staying there, or coming back, is none.
TranslatedKeys KeysOfStick(StickSide& side, int value, uint8_t negativeKey, uint8_t positiveKey) {
  const StickSide before = std::exchange(side, SideAfter(side, value));
  if (side == before || side == StickSide::Centre) return {};
  return Extended(side == StickSide::Negative ? negativeKey : positiveKey);
}

// One udev notice: properties NAME=value, each ended by a zero byte, after a header.
bool ConcernsInputDevices(std::string_view notice) {
  size_t at = 0;
  while (at < notice.size()) {
    size_t end = notice.find('\0', at);
    if (end == std::string_view::npos) end = notice.size();
    const std::string_view property = notice.substr(at, end - at);
    if (property == "SUBSYSTEM=input" || property == "SUBSYSTEM=hidraw") return true;
    at = end + 1;
  }
  return false;
}

// Sleeps until a controller may have news: input on an open controller's device file,
// an input device coming or going (udev's notices; the device directories' changes,
// where no udev runs, as in containers). Then it pushes one wake-up event, and no other
// until the main thread has taken it: the main thread fetches the news with SDL's
// update, which reads all of it, so news that comes meanwhile is fetched too.
class Watcher {
 public:
  // A controller's device file, by the controller: a controller plugged in again gets a
  // new id, though perhaps the same file, which must then be opened again.
  struct DeviceFile {
    SDL_JoystickID controller;
    std::string path;
  };

  bool Start(Uint32 wakeEventType) {
    wakeEvent_ = wakeEventType;
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0) return false;
    OpenHotPlugNotices();
    stopping_ = false;
    wanted_.clear();
    wantedChanged_ = false;
    wakePending_ = false;
    // Signals are for the main thread, which turns SIGINT and SIGTERM into SDL_QUIT
    // while it waits: a signal taken by this thread would leave it sleeping.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    bool started = true;
    try {
      thread_ = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
      started = false;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (!started) CloseAll();
    return started;
  }

  void Stop() {
    if (!thread_.joinable()) return;
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    Nudge();
    thread_.join();
    CloseAll();
  }

  // The device files of the open controllers; "" for one that has none.
  void Watch(std::vector<DeviceFile> devices) {
    if (!thread_.joinable()) return;
    {
      const std::lock_guard lock(mutex_);
      wanted_ = std::move(devices);
      wantedChanged_ = true;
    }
    Nudge();
  }

  // The main thread has taken the wake-up event; the next news sends another.
  void WakeTaken() { wakePending_ = false; }

 private:
  // An open device file, or what became of it.
  static constexpr int Unopenable = -1;  // polled instead
  static constexpr int HungUp = -2;      // unplugged: SDL will say so
  // Where the device files come in poll's list, after the wake, udev and inotify fds.
  static constexpr size_t FirstDeviceFile = 3;

  void OpenHotPlugNotices() {
    udevFd_ = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_KOBJECT_UEVENT);
    if (udevFd_ >= 0) {
      sockaddr_nl address{};
      address.nl_family = AF_NETLINK;
      address.nl_groups = UdevNoticeGroup;
      if (bind(udevFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(udevFd_);
        udevFd_ = -1;
      }
    }
    inotifyFd_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (inotifyFd_ >= 0) {
      // /dev for the hidraw files SDL reads some controllers through, and for
      // /dev/input itself should it come later.
      deviceWatch_ = inotify_add_watch(inotifyFd_, DeviceDirectory, DirectoryChanges);
      inputWatch_ = inotify_add_watch(inotifyFd_, InputDirectory, DirectoryChanges);
    }
  }

  void CloseAll() {
    for (int* fd : {&wakeFd_, &udevFd_, &inotifyFd_}) {
      if (*fd >= 0) close(*fd);
      *fd = -1;
    }
    deviceWatch_ = inputWatch_ = -1;
    for (const auto& [controller, fd] : files_) {
      if (fd >= 0) close(fd);
    }
    files_.clear();
  }

  void Nudge() {
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(wakeFd_, &one, sizeof one);
  }

  // Takes the new list of device files; true where a file was opened (what came
  // before it was open is news).
  bool TakeWanted(bool& pollDevices) {
    std::vector<DeviceFile> wanted;
    {
      const std::lock_guard lock(mutex_);
      if (!wantedChanged_) return false;
      wantedChanged_ = false;
      wanted = wanted_;
    }
    const auto isWanted = [&](SDL_JoystickID controller) {
      return std::any_of(wanted.begin(), wanted.end(),
                         [&](const DeviceFile& file) { return file.controller == controller; });
    };
    for (auto it = files_.begin(); it != files_.end();) {
      if (isWanted(it->first)) {
        ++it;
        continue;
      }
      if (it->second >= 0) close(it->second);
      it = files_.erase(it);
    }
    bool opened = false;
    pollDevices = false;
    for (const DeviceFile& file : wanted) {
      if (!files_.contains(file.controller)) {  // open gives -1, Unopenable, where it fails
        files_[file.controller] =
            file.path.empty() ? Unopenable : open(file.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        opened = true;
      }
      if (files_[file.controller] == Unopenable) pollDevices = true;
    }
    return opened;
  }

  bool Stopping() {
    const std::lock_guard lock(mutex_);
    return stopping_;
  }

  void Run() {
    bool pollDevices = false;
    std::vector<pollfd> polled;
    std::vector<SDL_JoystickID> polledFiles;
    for (;;) {
      // Checked before every sleep, after the nudges were taken: Stop sets the flag
      // before it nudges, so a nudge taken has its flag seen here.
      if (Stopping()) return;
      bool news = TakeWanted(pollDevices);
      polled.clear();
      polledFiles.clear();
      // A source given up (-1) is left out by poll.
      for (const int fd : {wakeFd_, udevFd_, inotifyFd_}) {
        polled.push_back({.fd = fd, .events = POLLIN, .revents = 0});
      }
      for (const auto& [controller, fd] : files_) {
        if (fd < 0) continue;
        polled.push_back({.fd = fd, .events = POLLIN, .revents = 0});
        polledFiles.push_back(controller);
      }
      int timeout = NoTimeout;
      if (pollDevices) {
        timeout = UnwatchedPollMilliseconds;
      } else if (udevFd_ < 0 && inotifyFd_ < 0) {
        timeout = HotPlugPollMilliseconds;
      }
      if (news) timeout = 0;
      const int ready = poll(polled.data(), polled.size(), timeout);
      if (ready == 0 && timeout != 0) news = true;  // time to poll
      if (ready < 0 && errno != EINTR) {
        // Should waiting itself fail, the controllers are polled until it works again.
        std::this_thread::sleep_for(std::chrono::milliseconds(UnwatchedPollMilliseconds));
        news = true;
      }
      if (ready > 0) {
        if (polled[0].revents != 0) DrainWakeFd();
        if (polled[1].revents != 0 && TakeUdevNotices()) news = true;
        if (polled[2].revents != 0 && TakeDirectoryChanges()) news = true;
        for (size_t i = 0; i < polledFiles.size(); ++i) {
          const short revents = polled[FirstDeviceFile + i].revents;
          if (revents == 0) continue;
          news = true;
          int& fd = files_[polledFiles[i]];
          if ((revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            close(fd);
            fd = HungUp;
          } else {
            DrainDevice(fd);
          }
        }
      }
      if (news) Wake();
    }
  }

  void Wake() {
    if (wakePending_.exchange(true)) return;
    SDL_Event event{};
    event.type = wakeEvent_;
    if (SDL_PushEvent(&event) != 1) wakePending_ = false;
  }

  void DrainWakeFd() {
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = read(wakeFd_, &count, sizeof count);
  }

  // This file's copy of the input is not needed: SDL reads its own.
  static void DrainDevice(int fd) {
    std::array<char, DeviceReadSize> buffer;
    while (read(fd, buffer.data(), buffer.size()) > 0) {
    }
  }

  bool TakeUdevNotices() {
    std::array<char, UdevNoticeSize> notice;
    bool concerned = false;
    for (;;) {
      const ssize_t length = recv(udevFd_, notice.data(), notice.size(), MSG_DONTWAIT | MSG_TRUNC);
      if (length < 0) {
        // Notices lost to a full buffer may have been about controllers.
        if (errno == ENOBUFS) {
          concerned = true;
          continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) StopUsing(udevFd_);
        return concerned;
      }
      const auto size = static_cast<size_t>(length);
      if (size > notice.size() || ConcernsInputDevices(std::string_view(notice.data(), size))) concerned = true;
    }
  }

  bool TakeDirectoryChanges() {
    alignas(inotify_event) std::array<char, 4096> buffer;
    bool concerned = false;
    for (;;) {
      const ssize_t length = read(inotifyFd_, buffer.data(), buffer.size());
      if (length <= 0) {
        if (length < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) StopUsing(inotifyFd_);
        return concerned;
      }
      size_t at = 0;
      while (at + sizeof(inotify_event) <= static_cast<size_t>(length)) {
        inotify_event change;
        std::memcpy(&change, buffer.data() + at, sizeof change);
        const char* name = buffer.data() + at + sizeof change;
        const std::string_view changed = change.len > 0 ? std::string_view(name) : std::string_view();
        at += sizeof change + change.len;
        if (change.wd == inputWatch_) {
          concerned = true;
          if ((change.mask & IN_IGNORED) != 0) inputWatch_ = -1;  // the directory went
        } else if (change.wd == deviceWatch_) {
          if (changed.starts_with("hidraw")) concerned = true;
          if (changed == "input" && inputWatch_ < 0 && (change.mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
            inputWatch_ = inotify_add_watch(inotifyFd_, InputDirectory, DirectoryChanges);
            concerned = true;
          }
        }
      }
    }
  }

  // A source of notices that fails is given up rather than polled in a loop; the
  // controllers are then looked for at HotPlugPollMilliseconds where none is left.
  static void StopUsing(int& fd) {
    close(fd);
    fd = -1;
  }

  Uint32 wakeEvent_ = 0;
  int wakeFd_ = -1;  // the main thread's nudges: a new list, or stop
  int udevFd_ = -1;
  int inotifyFd_ = -1;
  int deviceWatch_ = -1;
  int inputWatch_ = -1;
  std::map<SDL_JoystickID, int> files_;  // the thread's own, by controller
  std::atomic<bool> wakePending_ = false;
  std::mutex mutex_;  // guards what follows
  std::vector<DeviceFile> wanted_;
  bool wantedChanged_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

struct ControllerState {
  bool started = false;
  Uint32 wakeEvent = 0;
  std::map<SDL_JoystickID, Controller> open;
  Watcher watcher;
};

ControllerState& State() {
  // Never destroyed: a program ended by std::exit without Stop would otherwise end in
  // std::terminate, its watcher's thread still running.
  static auto* state = new ControllerState;
  return *state;
}

void WatchOpenControllers() {
  std::vector<Watcher::DeviceFile> devices;
  for (const auto& [id, controller] : State().open) {
    const char* path = SDL_GameControllerPath(controller.handle);
    devices.push_back({.controller = id, .path = path ? path : ""});
  }
  State().watcher.Watch(std::move(devices));
}

// Every controller plugged in that is not open yet: the device index of a
// SDL_CONTROLLERDEVICEADDED can be out of date by the time it is read, when another
// controller went meanwhile.
void OpenNewControllers() {
  bool opened = false;
  for (int index = 0; index < SDL_NumJoysticks(); ++index) {
    if (!SDL_IsGameController(index) || State().open.contains(SDL_JoystickGetDeviceInstanceID(index))) continue;
    SDL_GameController* handle = SDL_GameControllerOpen(index);
    if (!handle) continue;
    State().open[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle))] = Controller{.handle = handle};
    opened = true;
  }
  if (opened) WatchOpenControllers();
}

void CloseController(SDL_JoystickID id) {
  const auto it = State().open.find(id);
  if (it == State().open.end()) return;
  SDL_GameControllerClose(it->second.handle);
  State().open.erase(it);
  WatchOpenControllers();
}

TranslatedKeys KeysOfAxis(const SDL_ControllerAxisEvent& motion) {
  const auto it = State().open.find(motion.which);
  if (it == State().open.end()) return {};
  Controller& controller = it->second;
  switch (motion.axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      return KeysOfStick(controller.x, motion.value, ScanCode::Left, ScanCode::Right);
    case SDL_CONTROLLER_AXIS_LEFTY:
      return KeysOfStick(controller.y, motion.value, ScanCode::Up, ScanCode::Down);
    default: return {};
  }
}

}  // namespace

namespace game_controller {

bool Start() {
  ControllerState& state = State();
  if (state.started) return true;
  // The watcher says when to update the controllers; SDL is not to poll them.
  SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
  if (state.wakeEvent == 0) {
    const Uint32 type = SDL_RegisterEvents(1);
    state.wakeEvent = type == static_cast<Uint32>(-1) ? 0 : type;
  }
  // Without the watcher SDL polls the controllers itself, as it would by default.
  if (state.wakeEvent == 0 || !state.watcher.Start(state.wakeEvent)) {
    SDL_SetHintWithPriority(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "1", SDL_HINT_OVERRIDE);
  }
  state.started = true;
  OpenNewControllers();
  return true;
}

void Stop() {
  ControllerState& state = State();
  if (!state.started) return;
  state.watcher.Stop();
  for (const auto& [id, controller] : state.open) SDL_GameControllerClose(controller.handle);
  state.open.clear();
  if (state.wakeEvent != 0) SDL_FlushEvent(state.wakeEvent);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  state.started = false;
}

TranslatedKeys HandleEvent(const SDL_Event& event) {
  ControllerState& state = State();
  if (!state.started) return {};
  if (state.wakeEvent != 0 && event.type == state.wakeEvent) {
    // Taken before the update, so that news arriving during it sends another wake-up.
    state.watcher.WakeTaken();
    Update();
    return {};
  }
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      OpenNewControllers();
      return {};
    case SDL_CONTROLLERDEVICEREMOVED:
      CloseController(event.cdevice.which);
      return {};
    case SDL_CONTROLLERBUTTONDOWN:
      return state.open.contains(event.cbutton.which) ? KeysOfButton(event.cbutton.button) : TranslatedKeys{};
    case SDL_CONTROLLERAXISMOTION:
      return KeysOfAxis(event.caxis);
    default:
      return {};
  }
}

void Update() {
  if (State().started) SDL_GameControllerUpdate();
}

size_t OpenCount() { return State().open.size(); }

}  // namespace game_controller
