// SPDX-License-Identifier: MIT
// Tells the windows that a device came or went, as Windows itself does when one is
// plugged in or out: WM_DEVICECHANGE with DBT_DEVNODES_CHANGED, to every top-level
// window. For the tests under Wine, whose stand-in XInput has no device behind it.
//   device_change.exe      exit code 0, or 2 when the message could not be sent

#include <windows.h>
#include <dbt.h>

#include <cstdio>

int main() {
  constexpr UINT AsLongAsItTakes = 20000;  // milliseconds, for each window
  DWORD_PTR answer = 0;
  if (SendMessageTimeoutW(HWND_BROADCAST, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0, SMTO_NORMAL, AsLongAsItTakes,
                          &answer) == 0) {
    std::fprintf(stderr, "device_change: the message could not be sent (%lu)\n", GetLastError());
    return 2;
  }
  return 0;
}
