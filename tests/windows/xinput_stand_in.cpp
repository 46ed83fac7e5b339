// SPDX-License-Identifier: MIT
// A stand-in for XInput, for the Windows edition's tests under Wine: the tests put it
// in the place of the system's XInput (in their Wine prefix's system folder). Its
// controller 0 is what the test last wrote into the folder that QUADRON_XINPUT_FOLDER
// names (a Windows path):
//   state   SEQUENCE CONNECTED BUTTONS X Y: a number the test counts up with every
//           state it writes; 1 when a controller is connected; XInput's button bits;
//           the left stick as XInput gives it (y upwards)
// and it answers in the same folder:
//   seen    the SEQUENCE of the last state the program was given
//   empty   how many times the program asked about controller 0 while there was none
// The other slots never hold a controller. Without QUADRON_XINPUT_FOLDER, controller 0
// is connected, with nothing pressed, where QUADRON_XINPUT_CONNECTED is 1 (for the
// benchmark: no file is read), and missing otherwise.

#include <windows.h>
#include <xinput.h>

#include <cstdio>
#include <string>

namespace {

constexpr DWORD MostBytes = 256;

std::wstring Variable(const wchar_t* name) {
  wchar_t value[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(name, value, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::wstring(value, length) : std::wstring();
}

const std::wstring& Folder() {
  static const std::wstring folder = Variable(L"QUADRON_XINPUT_FOLDER").empty()
                                         ? std::wstring()
                                         : Variable(L"QUADRON_XINPUT_FOLDER") + L"\\";
  return folder;
}

bool AlwaysConnected() {
  static const bool connected = Variable(L"QUADRON_XINPUT_CONNECTED") == L"1";
  return connected;
}

std::string ReadText(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  char bytes[MostBytes];
  DWORD read = 0;
  const BOOL ok = ReadFile(file, bytes, MostBytes - 1, &read, nullptr);
  CloseHandle(file);
  return ok ? std::string(bytes, read) : std::string();
}

// Written whole under another name, then put in place: the test never reads half of it.
void WriteNumber(const std::wstring& path, unsigned long number) {
  char text[32];
  const int length = std::snprintf(text, sizeof text, "%lu\n", number);
  const std::wstring fresh = path + L".new";
  const HANDLE file = CreateFileW(fresh.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, text, static_cast<DWORD>(length), &written, nullptr);
  CloseHandle(file);
  MoveFileExW(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

unsigned long EmptyLooks = 0;
unsigned long LastSeen = 0;

}  // namespace

extern "C" __declspec(dllexport) DWORD WINAPI XInputGetState(DWORD user, XINPUT_STATE* state) {
  const std::wstring& folder = Folder();
  if (user == 0 && folder.empty() && AlwaysConnected() && state != nullptr) {
    *state = XINPUT_STATE{};
    return ERROR_SUCCESS;
  }
  unsigned long sequence = 0;
  int connected = 0;
  unsigned buttons = 0;
  int x = 0;
  int y = 0;
  if (user != 0 || folder.empty() || state == nullptr) return ERROR_DEVICE_NOT_CONNECTED;
  const std::string text = ReadText(folder + L"state");
  const bool read = std::sscanf(text.c_str(), "%lu %d %u %d %d", &sequence, &connected, &buttons, &x, &y) == 5;
  if (!read || connected == 0) {
    WriteNumber(folder + L"empty", ++EmptyLooks);
    return ERROR_DEVICE_NOT_CONNECTED;
  }
  *state = XINPUT_STATE{};
  state->dwPacketNumber = static_cast<DWORD>(sequence);
  state->Gamepad.wButtons = static_cast<WORD>(buttons);
  state->Gamepad.sThumbLX = static_cast<SHORT>(x);
  state->Gamepad.sThumbLY = static_cast<SHORT>(y);
  if (sequence != LastSeen) {
    LastSeen = sequence;
    WriteNumber(folder + L"seen", sequence);
  }
  return ERROR_SUCCESS;
}
