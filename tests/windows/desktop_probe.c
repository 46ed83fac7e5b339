// SPDX-License-Identifier: MIT
// What the tests of the Windows edition ask of the desktop, under Wine: built with
// MinGW-w64's gcc by tests/windows/window_test.sh.
//
//   desktop_probe version FILE          the version resource of FILE: its fixed
//                                       version, then NAME=VALUE for each string
//   desktop_probe start FILE            opens FILE (a shortcut) as Explorer does, through
//                                       the shell and with no standard handles to pass on
//   desktop_probe texts CLASS TITLE     the texts of the top-level window of that class
//                                       ("*": any) and title (spaces at its end left
//                                       out) and of every control in it, one a line;
//                                       exit code 1 when there is none
//   desktop_probe press CLASS TITLE BUTTON
//                                       clicks the button of that window whose text,
//                                       without its & marks, is BUTTON; 1 when there
//                                       is none, or it is disabled
//
// Texts are written in UTF-8, each line break within a text as a line of its own.

#include <windows.h>
#include <shellapi.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

#define TEXT_CAPACITY 65536

static void PrintWide(const wchar_t* text) {
  char buffer[TEXT_CAPACITY * 3];
  const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof buffer, NULL, NULL);
  if (length <= 0) return;
  for (const char* c = buffer; *c; ++c) {
    if (*c != '\r') putchar(*c);
  }
  putchar('\n');
}

static wchar_t* Wide(const char* text) {
  static wchar_t buffers[3][1024];
  static int next;
  wchar_t* buffer = buffers[next++ % 3];
  MultiByteToWideChar(CP_UTF8, 0, text, -1, buffer, 1024);
  return buffer;
}

// ---- version ----

static const char* const VersionStrings[] = {"CompanyName",      "FileDescription", "FileVersion", "InternalName",
                                             "LegalCopyright",   "OriginalFilename", "ProductName", "ProductVersion"};

static int PrintVersion(const char* file) {
  const wchar_t* path = Wide(file);
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path, &ignored);
  if (size == 0) {
    fprintf(stderr, "desktop_probe: %s has no version resource\n", file);
    return 1;
  }
  void* data = malloc(size);
  if (!GetFileVersionInfoW(path, 0, size, data)) return 1;
  VS_FIXEDFILEINFO* fixed = NULL;
  UINT length = 0;
  if (VerQueryValueW(data, L"\\", (void**)&fixed, &length) && fixed) {
    printf("Fixed=%lu.%lu.%lu.%lu\n", fixed->dwFileVersionMS >> 16, fixed->dwFileVersionMS & 0xFFFF,
           fixed->dwFileVersionLS >> 16, fixed->dwFileVersionLS & 0xFFFF);
  }
  struct {
    WORD language;
    WORD codePage;
  }* translation = NULL;
  if (!VerQueryValueW(data, L"\\VarFileInfo\\Translation", (void**)&translation, &length) || length < 4) {
    fprintf(stderr, "desktop_probe: %s names no translation\n", file);
    return 1;
  }
  for (size_t i = 0; i < sizeof VersionStrings / sizeof VersionStrings[0]; ++i) {
    wchar_t query[128];
    swprintf(query, 128, L"\\StringFileInfo\\%04x%04x\\%hs", translation->language, translation->codePage,
             VersionStrings[i]);
    wchar_t* value = NULL;
    if (VerQueryValueW(data, query, (void**)&value, &length) && value && length > 0) {
      printf("%s=", VersionStrings[i]);
      PrintWide(value);
    }
  }
  return 0;
}

// ---- start ----

static int Start(const char* file) {
  // Nothing of this program's own standard handles goes to the program started.
  SetStdHandle(STD_INPUT_HANDLE, NULL);
  SetStdHandle(STD_OUTPUT_HANDLE, NULL);
  SetStdHandle(STD_ERROR_HANDLE, NULL);
  SHELLEXECUTEINFOW info = {0};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOASYNC;
  info.lpVerb = L"open";
  info.lpFile = Wide(file);
  info.nShow = SW_SHOWNORMAL;
  return ShellExecuteExW(&info) ? 0 : 1;
}

// ---- windows ----

struct Search {
  const wchar_t* className;  // NULL: any
  const wchar_t* title;
  HWND found;
};

static BOOL CALLBACK FindTopLevel(HWND window, LPARAM parameter) {
  struct Search* search = (struct Search*)parameter;
  wchar_t text[512];
  if (!IsWindowVisible(window)) return TRUE;
  GetWindowTextW(window, text, 512);
  // (An installer's pages put a space after the title.)
  for (size_t end = wcslen(text); end > 0 && text[end - 1] == L' '; --end) text[end - 1] = 0;
  if (wcscmp(text, search->title) != 0) return TRUE;
  if (search->className) {
    GetClassNameW(window, text, 512);
    if (wcscmp(text, search->className) != 0) return TRUE;
  }
  search->found = window;
  return FALSE;
}

static HWND FindWindowOf(const char* className, const char* title) {
  struct Search search = {strcmp(className, "*") == 0 ? NULL : Wide(className), Wide(title), NULL};
  EnumWindows(FindTopLevel, (LPARAM)&search);
  return search.found;
}

static void PrintText(HWND window) {
  static wchar_t text[TEXT_CAPACITY];
  text[0] = 0;
  // WM_GETTEXT, not GetWindowText: the text of a control of another program too.
  SendMessageTimeoutW(window, WM_GETTEXT, TEXT_CAPACITY, (LPARAM)text, SMTO_ABORTIFHUNG, 2000, NULL);
  if (text[0]) PrintWide(text);
}

static BOOL CALLBACK PrintControl(HWND control, LPARAM unused) {
  (void)unused;
  if (IsWindowVisible(control)) PrintText(control);
  return TRUE;
}

static int PrintTexts(const char* className, const char* title) {
  const HWND window = FindWindowOf(className, title);
  if (!window) return 1;
  PrintText(window);
  EnumChildWindows(window, PrintControl, 0);
  return 0;
}

struct Button {
  const wchar_t* text;
  HWND found;
};

// Whether a button's text is `wanted` once its & marks are left out.
static int SameLabel(const wchar_t* label, const wchar_t* wanted) {
  for (;; ++label) {
    if (*label == L'&') continue;
    if (*label != *wanted) return 0;
    if (!*label) return 1;
    ++wanted;
  }
}

static BOOL CALLBACK FindButton(HWND control, LPARAM parameter) {
  struct Button* button = (struct Button*)parameter;
  wchar_t text[256];
  GetClassNameW(control, text, 256);
  if (_wcsicmp(text, L"Button") != 0 || !IsWindowVisible(control)) return TRUE;
  text[0] = 0;
  SendMessageTimeoutW(control, WM_GETTEXT, 256, (LPARAM)text, SMTO_ABORTIFHUNG, 2000, NULL);
  if (!SameLabel(text, button->text)) return TRUE;
  button->found = control;
  return FALSE;
}

static int Press(const char* className, const char* title, const char* label) {
  const HWND window = FindWindowOf(className, title);
  if (!window) return 1;
  struct Button button = {Wide(label), NULL};
  EnumChildWindows(window, FindButton, (LPARAM)&button);
  if (!button.found || !IsWindowEnabled(button.found)) return 1;
  // Posted, not sent: what the click opens (a page, a question) must not hold this up.
  return PostMessageW(button.found, BM_CLICK, 0, 0) ? 0 : 1;
}

int main(int argc, char** argv) {
  if (argc == 3 && strcmp(argv[1], "version") == 0) return PrintVersion(argv[2]);
  if (argc == 3 && strcmp(argv[1], "start") == 0) return Start(argv[2]);
  if (argc == 4 && strcmp(argv[1], "texts") == 0) return PrintTexts(argv[2], argv[3]);
  if (argc == 5 && strcmp(argv[1], "press") == 0) return Press(argv[2], argv[3], argv[4]);
  fprintf(stderr,
          "usage: desktop_probe version FILE | start FILE | texts CLASS TITLE | press CLASS TITLE BUTTON\n");
  return 2;
}
