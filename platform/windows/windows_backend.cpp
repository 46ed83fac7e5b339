// SPDX-License-Identifier: MIT
// The Windows backend: the surface in a Win32 window, shown with GDI; keys from the
// window's messages, controllers through XInput; the local time of day and calendar
// from the system; every wait in MsgWaitForMultipleObjectsEx.

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <exception>
#include <string>
#include <utility>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/internal.h"
#include "platform/picture_place.h"
#include "platform/surface.h"
#include "platform/windows/system_message.h"
#include "platform/windows/windows_keys.h"
#include "platform/windows/xinput_controllers.h"

namespace {

// Timers to the 100 ns, from Windows 10 1803 on; older headers lack the name.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x2
#endif

constexpr wchar_t WindowClass[] = L"QUADRON";
constexpr wchar_t Title[] = L"QUADRON";
constexpr int64_t HundredNanosPerSecond = 10'000'000;
constexpr DWORD WindowedStyle = WS_OVERLAPPEDWINDOW;
// 100 ns intervals from 1601-01-01 to the Unix epoch.
constexpr int64_t FileTimeAtUnixEpoch = 116'444'736'000'000'000;

// The surface as an 8-bit device-independent bitmap with the standard palette.
struct IndexedBitmap {
  BITMAPINFOHEADER header;
  RGBQUAD colours[ColourCount];
};

// The window, where its picture goes, and its full screen.
struct Window {
  HWND handle = nullptr;
  IndexedBitmap bitmap{};
  PicturePlace picture{};  // in the client area
  bool coversMonitor = false;
  HMONITOR monitor = nullptr;  // the one covered
  WINDOWPLACEMENT windowed{};
  WindowsTypedText typed;
};

Window MainWindow;

// How the program waits, and takes the window's messages.
struct Waiting {
  HANDLE timer = nullptr;  // a high-resolution waitable timer, where the system has one
  // Set when the session ends: it ends the wait of the moment at once (see WaitForEvent).
  HANDLE sessionEnding = nullptr;
  // The window's messages are taken and handled on a fiber of their own, so that the
  // handling of WM_ENDSESSION can be left unfinished while the game records its result
  // and the program ends (see HoldSessionEnd).
  void* gameFiber = nullptr;
  void* messageFiber = nullptr;
  bool onMessageFiber = false;
  bool sessionEndHeld = false;
};

Waiting Waits;

// ---- The player's notices ----

// Those not yet shown, for a program without a standard error.
std::string UnshownNotices;

// A notice goes to the program's standard error by the system's own call, where it has
// one (started from a console, or with it redirected). Started from the Start menu or
// Explorer it has none, and the C runtime's stderr leads nowhere (nor can it be pointed
// anywhere: Wine's runtime reopens no stream that had no file); the notice waits then
// for the message box of ShowUnshownNotices.
void WriteOrKeepNotice(const std::string& line) {
  const HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
  const std::string text = line + "\n";
  DWORD written = 0;
  if (errors != nullptr && errors != INVALID_HANDLE_VALUE &&
      WriteFile(errors, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size()) {
    return;
  }
  UnshownNotices += text;
}

// Shows the notices kept since the last time in a message box, which the player closes.
void ShowUnshownNotices() {
  if (UnshownNotices.empty()) return;
  const std::string text = std::move(UnshownNotices);
  UnshownNotices.clear();
  MessageBoxA(MainWindow.handle, text.c_str(), "QUADRON", MB_OK | MB_ICONWARNING);
}

void ShowProgramError(const char* what) {
  ShowUnshownNotices();
  MessageBoxA(MainWindow.handle, what, "QUADRON", MB_OK | MB_ICONERROR);
}

LONG WINAPI ShowUnhandledException(EXCEPTION_POINTERS* exception) {
  char text[128];
  std::snprintf(text, sizeof text, "QUADRON stopped after a program error (exception 0x%08lX).",
                static_cast<unsigned long>(exception->ExceptionRecord->ExceptionCode));
  ShowProgramError(text);
  return EXCEPTION_EXECUTE_HANDLER;
}

void ShowAbort(int /*signal*/) {
  ShowProgramError("QUADRON stopped after a program error.");
  _exit(3);
}

// ---- The folder of the result table ----

constexpr wchar_t TableFolderOption[] = L"--table-folder";

// The Start menu's shortcut names the player's folder for the table
// (--table-folder FOLDER): it becomes the current directory, made first if the player
// removed it. A shortcut's own start folder cannot be that folder, since a start folder
// that is missing keeps the program from starting at all.
void EnterTableFolder() {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr) return;
  for (int i = 1; i + 1 < count; ++i) {
    if (std::wcscmp(arguments[i], TableFolderOption) != 0) continue;
    const wchar_t* folder = arguments[i + 1];
    if ((!CreateDirectoryW(folder, nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) ||
        !SetCurrentDirectoryW(folder)) {
      WriteOrKeepNotice("QUADRON: the folder for the result table could not be used (" + SystemMessage(GetLastError()) +
                        "); results are kept in the folder the program was started in.");
    }
    break;
  }
  LocalFree(arguments);
}

// ---- The picture ----

void PrepareBitmap() {
  BITMAPINFOHEADER& header = MainWindow.bitmap.header;
  header.biSize = sizeof header;
  header.biWidth = ScreenWidth;
  header.biPlanes = 1;
  header.biBitCount = 8;
  header.biCompression = BI_RGB;
  header.biClrUsed = ColourCount;
  for (int colour = 0; colour < ColourCount; ++colour) {
    const RgbColour rgb = PaletteColour(colour);
    MainWindow.bitmap.colours[colour] = RGBQUAD{rgb.blue, rgb.green, rgb.red, 0};
  }
}

void Layout() {
  RECT client{};
  GetClientRect(MainWindow.handle, &client);
  MainWindow.picture = PlacePicture(client.right - client.left, client.bottom - client.top);
}

// Surface rows top..bottom into the window. The bitmap handed over starts at the first
// of them, so that no source row is counted from either end.
void PaintRows(HDC dc, int top, int bottom) {
  const int rows = bottom - top + 1;
  MainWindow.bitmap.header.biHeight = -rows;  // top-down
  const uint8_t* first = SurfacePixels().data() + static_cast<size_t>(top) * ScreenWidth;
  const PicturePlace& picture = MainWindow.picture;
  StretchDIBits(dc, picture.x, picture.y + top * picture.scale, picture.width, rows * picture.scale, 0, 0, ScreenWidth,
                rows, first, reinterpret_cast<const BITMAPINFO*>(&MainWindow.bitmap), DIB_RGB_COLORS, SRCCOPY);
}

void PaintAll(HDC dc) {
  RECT client{};
  GetClientRect(MainWindow.handle, &client);
  const PicturePlace& place = MainWindow.picture;
  const RECT picture{place.x, place.y, place.x + place.width, place.y + place.height};
  const HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  const RECT bands[] = {{client.left, client.top, client.right, picture.top},
                        {client.left, picture.bottom, client.right, client.bottom},
                        {client.left, picture.top, picture.left, picture.bottom},
                        {picture.right, picture.top, client.right, picture.bottom}};
  for (const RECT& band : bands) {
    if (band.right > band.left && band.bottom > band.top) FillRect(dc, &band, black);
  }
  PaintRows(dc, 0, ScreenHeight - 1);
}

// ---- The window ----

void CloseWindow() {
  if (MainWindow.handle != nullptr) DestroyWindow(MainWindow.handle);
  MainWindow.handle = nullptr;
  platform::RequestClose();
}

// The rectangle of the monitor the window covers in full screen; false when it has gone.
bool CoveredArea(RECT& area) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MainWindow.monitor, &monitor)) return false;
  area = monitor.rcMonitor;
  return true;
}

// A borderless window over the whole monitor, and back to where the window was.
void SwitchFullScreen() {
  if (MainWindow.coversMonitor) {
    // No longer held over the monitor (WM_WINDOWPOSCHANGING) from here on.
    MainWindow.coversMonitor = false;
    SetWindowLongPtrW(MainWindow.handle, GWL_STYLE, WindowedStyle | WS_VISIBLE);
    SetWindowPlacement(MainWindow.handle, &MainWindow.windowed);
    SetWindowPos(MainWindow.handle, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
    return;
  }
  MainWindow.windowed.length = sizeof MainWindow.windowed;
  MainWindow.monitor = MonitorFromWindow(MainWindow.handle, MONITOR_DEFAULTTONEAREST);
  RECT area{};
  if (!GetWindowPlacement(MainWindow.handle, &MainWindow.windowed) || !CoveredArea(area)) return;
  MainWindow.coversMonitor = true;
  SetWindowLongPtrW(MainWindow.handle, GWL_STYLE, WS_POPUP | WS_VISIBLE);
  SetWindowPos(MainWindow.handle, HWND_TOP, area.left, area.top, area.right - area.left, area.bottom - area.top,
               SWP_NOOWNERZORDER | SWP_FRAMECHANGED);
}

// In full screen the window stays over its monitor, whatever else would move it or size
// it: a window manager answering late for the window's old frame (as under Wine), the
// monitor's resolution changed, another program. Minimised, it goes where it must.
void HoldOverMonitor(HWND window, WINDOWPOS& position) {
  RECT area{};
  if (!MainWindow.coversMonitor || IsIconic(window) || !CoveredArea(area)) return;
  if ((position.flags & SWP_NOMOVE) == 0) {
    position.x = area.left;
    position.y = area.top;
  }
  if ((position.flags & SWP_NOSIZE) == 0) {
    position.cx = area.right - area.left;
    position.cy = area.bottom - area.top;
  }
}

// The session ends: the program closes as Esc closes it, at once. The message may be
// handled inside the wait of WaitForEvent, which a message sent from another program
// need not end (under Wine it does not): the event ends it.
void EndSession() {
  platform::RequestClose();
  if (Waits.sessionEnding != nullptr) SetEvent(Waits.sessionEnding);
}

// WM_ENDSESSION: once it is answered the system may end the program at any moment,
// though the game in progress may be still to record. So it is not answered: its
// handling stops here, on the messages' fiber, and the game goes on from where it took
// messages last (PumpEvents), with every key read giving Esc; it records and ends the
// program, whose end is the answer. (On the game's own fiber, where a message may be
// handled within a wait under Wine, it can only be answered.)
void HoldSessionEnd() {
  if (!Waits.onMessageFiber) return;
  Waits.sessionEndHeld = true;
  Waits.onMessageFiber = false;
  SwitchToFiber(Waits.gameFiber);
}

WindowsKeyState KeyStateNow() {
  return WindowsKeyState{.ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0,
                         .alt = (GetKeyState(VK_MENU) & 0x8000) != 0,
                         .numLock = (GetKeyState(VK_NUMLOCK) & 1) != 0};
}

LRESULT CALLBACK HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      CloseWindow();
      return 0;
    // Logging off or shutting down: the program is asked to close now, and records a
    // game in progress at its next key read. The WM_ENDSESSION that follows, after
    // whose answer the system may end the program at any moment, is left unanswered
    // until the program has ended (HoldSessionEnd).
    case WM_QUERYENDSESSION:
      EndSession();
      return TRUE;
    case WM_ENDSESSION:
      if (wParam) {
        EndSession();
        HoldSessionEnd();
      }
      return 0;
    case WM_WINDOWPOSCHANGING:
      HoldOverMonitor(window, *reinterpret_cast<WINDOWPOS*>(lParam));
      break;  // and the system's own handling
    // A new resolution: the window is put over the monitor as it is now.
    case WM_DISPLAYCHANGE: {
      RECT area{};
      if (MainWindow.coversMonitor && CoveredArea(area)) {
        SetWindowPos(window, nullptr, area.left, area.top, area.right - area.left, area.bottom - area.top,
                     SWP_NOZORDER | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
      }
      break;
    }
    case WM_SIZE:
      Layout();
      InvalidateRect(window, nullptr, FALSE);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the picture and its black surroundings cover all of it
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = BeginPaint(window, &paint);
      PaintAll(dc);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_DPICHANGED: {
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      const bool altF4 = message == WM_SYSKEYDOWN && wParam == VK_F4;
      if (altF4) break;  // closes the window, by the system's own handling
      const TranslatedKeys keys = TranslateWindowsKeyDown(wParam, lParam, KeyStateNow());
      if (keys.switchesFullScreen && (lParam & (1 << 30)) == 0) SwitchFullScreen();
      platform::PushKeys(keys);
      return 0;
    }
    case WM_CHAR:
      platform::PushKeys(MainWindow.typed.Take(static_cast<wchar_t>(wParam)));
      return 0;
    case WM_SYSCHAR:
      return 0;  // Alt with a key was decided when it went down
    // A device came or went (sent to every window, unasked): perhaps a controller.
    case WM_DEVICECHANGE:
      xinput_controllers::DevicesChanged();
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The scale at which the window fits the monitor's work area.
int ScaleForMonitor() {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor)) return 1;
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, WindowedStyle, FALSE, 0);
  const int width = monitor.rcWork.right - monitor.rcWork.left - (frame.right - frame.left);
  const int height = monitor.rcWork.bottom - monitor.rcWork.top - (frame.bottom - frame.top);
  return PlacePicture(width, height).scale;
}

// The messages that have arrived, taken and handled until there are none or the program
// is to close.
void DispatchMessages() {
  MSG message;
  while (!platform::CloseRequested() && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void CALLBACK MessageFiber(void* /*unused*/) {
  for (;;) {
    Waits.onMessageFiber = true;
    DispatchMessages();
    Waits.onMessageFiber = false;
    SwitchToFiber(Waits.gameFiber);
  }
}

int64_t PerformanceCounterNanoseconds() {
  static const int64_t frequency = [] {
    LARGE_INTEGER value{};
    QueryPerformanceFrequency(&value);
    return value.QuadPart;
  }();
  LARGE_INTEGER count{};
  QueryPerformanceCounter(&count);
  return count.QuadPart / frequency * NanosPerSecond + count.QuadPart % frequency * NanosPerSecond / frequency;
}

}  // namespace

namespace platform::backend {

bool OpenScreen(std::string& reason) {
  EnterTableFolder();
  SetUnhandledExceptionFilter(ShowUnhandledException);
  std::signal(SIGABRT, ShowAbort);
  std::set_terminate([] { ShowAbort(SIGABRT); });
  PrepareBitmap();
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = HandleMessage;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hIcon = LoadIconW(instance, L"QUADRON");
  windowClass.lpszClassName = WindowClass;
  if (RegisterClassExW(&windowClass) == 0) {
    reason = "the window class could not be registered";
    return false;
  }
  const int scale = ScaleForMonitor();
  RECT frame{0, 0, ScreenWidth * scale, ScreenHeight * scale};
  AdjustWindowRectEx(&frame, WindowedStyle, FALSE, 0);
  MainWindow.handle = CreateWindowExW(0, WindowClass, Title, WindowedStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                      frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance,
                                      nullptr);
  if (MainWindow.handle == nullptr) {
    reason = "the window could not be made";
    return false;
  }
  Waits.timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
  Waits.sessionEnding = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  Waits.gameFiber = ConvertThreadToFiber(nullptr);
  if (Waits.gameFiber != nullptr) Waits.messageFiber = CreateFiber(0, MessageFiber, nullptr);
  Layout();
  ShowWindow(MainWindow.handle, SW_SHOWNORMAL);
  UpdateWindow(MainWindow.handle);
  xinput_controllers::Start(PerformanceCounterNanoseconds());
  return true;
}

void PumpEvents() {
  // Once the program is to close its messages are left alone: above all a WM_ENDSESSION
  // held unanswered (HoldSessionEnd), which the messages' fiber would answer.
  if (!platform::CloseRequested()) {
    if (Waits.messageFiber != nullptr) {
      SwitchToFiber(Waits.messageFiber);
    } else {
      DispatchMessages();
    }
    xinput_controllers::Read(PerformanceCounterNanoseconds());
  }
}

bool WaitForEvent(int64_t timeout) {
  // A connected controller is read when the wait ends.
  if (const int controllers = xinput_controllers::LongestWait(); controllers >= 0) {
    const int64_t longest = int64_t{controllers} * NanosPerMillisecond;
    if (timeout == NoTimeout || timeout > longest) timeout = longest;
  }
  const int milliseconds = platform::WaitMilliseconds(timeout);
  if (MainWindow.handle == nullptr || platform::CloseRequested()) {
    // Closed, or the session ending: every key read gives Esc, so only clock waits come
    // here, and they leave the messages alone (see PumpEvents).
    Sleep(static_cast<DWORD>(std::max(milliseconds, 0)));
    return false;
  }
  // The notices kept are shown when the program waits, not while it plays: the line of
  // a failed save over the result table that follows it.
  ShowUnshownNotices();
  HANDLE handles[2];
  DWORD count = 0;
  if (Waits.sessionEnding != nullptr) handles[count++] = Waits.sessionEnding;
  DWORD wait = milliseconds < 0 ? INFINITE : static_cast<DWORD>(milliseconds);
  bool timed = false;
  if (Waits.timer != nullptr && timeout != NoTimeout) {
    // To the 100 ns, where the system's timer has it; a negative time is relative.
    LARGE_INTEGER due{};
    due.QuadPart = -std::max<int64_t>(timeout / 100, 1);
    if (SetWaitableTimer(Waits.timer, &due, 0, nullptr, nullptr, FALSE)) {
      handles[count++] = Waits.timer;
      wait = INFINITE;
      timed = true;
    }
  }
  MsgWaitForMultipleObjectsEx(count, handles, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  if (timed) CancelWaitableTimer(Waits.timer);
  const uint64_t before = platform::InputsArrived();
  PumpEvents();
  return platform::InputsArrived() != before;
}

LocalMoment LocalNow() {
  FILETIME utc{};
  GetSystemTimePreciseAsFileTime(&utc);
  FILETIME local{};
  SYSTEMTIME fields{};
  FileTimeToLocalFileTime(&utc, &local);
  FileTimeToSystemTime(&local, &fields);
  const int64_t ticks = (static_cast<int64_t>(local.dwHighDateTime) << 32) | local.dwLowDateTime;
  const int64_t nanosIntoSecond = (ticks - FileTimeAtUnixEpoch) % HundredNanosPerSecond * 100;
  return LocalMoment{
      .date = {.year = static_cast<int16_t>(fields.wYear),
               .month = static_cast<int16_t>(fields.wMonth),
               .day = static_cast<int16_t>(fields.wDay)},
      .nanosecondsSinceMidnight =
          NanosecondsSinceMidnight(fields.wHour, fields.wMinute, fields.wSecond, nanosIntoSecond),
  };
}

int64_t MonotonicNanoseconds() { return PerformanceCounterNanoseconds(); }

void Present() {
  const auto changed = platform::TakeChangedRows();
  if (MainWindow.handle == nullptr) return;
  const HDC dc = GetDC(MainWindow.handle);
  for (const platform::RowRun run : changed) PaintRows(dc, run.top, run.bottom);
  ReleaseDC(MainWindow.handle, dc);
}

void TellPlayer(const std::string& line) { WriteOrKeepNotice(line); }

void Exit(int exitCode) {
  ShowUnshownNotices();
  // A window whose WM_ENDSESSION is held goes with the program.
  if (MainWindow.handle != nullptr && !Waits.sessionEndHeld) DestroyWindow(MainWindow.handle);
  std::exit(exitCode);
}

}  // namespace platform::backend
