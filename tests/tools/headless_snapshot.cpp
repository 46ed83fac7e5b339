// SPDX-License-Identifier: MIT
// Runs the game on the headless backend with a script of keys and saves the
// surface as a PNG, to compare with a screenshot of the real window.
//
//   headless_snapshot OUT.png STOP_SECONDS [SECONDS:key:CODE | SECONDS:extended:SCAN | SECONDS:text:TEXT]...

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/main_loop.h"
#include "platform/headless.h"
#include "platform/shared_record_file.h"
#include "results/result_file.h"

namespace {

headless::VirtualTime Seconds(const std::string& text) {
  return std::chrono::duration_cast<headless::VirtualTime>(std::chrono::duration<double>(std::stod(text)));
}

bool Schedule(const std::string& event) {
  const size_t first = event.find(':');
  const size_t second = event.find(':', first + 1);
  if (first == std::string::npos || second == std::string::npos) return false;
  const auto at = Seconds(event.substr(0, first));
  const std::string kind = event.substr(first + 1, second - first - 1);
  const std::string value = event.substr(second + 1);
  if (kind == "key") {
    headless::KeyAt(at, static_cast<uint8_t>(std::stoi(value)));
  } else if (kind == "extended") {
    headless::ExtendedKeyAt(at, static_cast<uint8_t>(std::stoi(value)));
  } else if (kind == "text") {
    headless::TypeAt(at, value);
  } else {
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // As the program does, first of all: the tests install this runner set-group-ID too.
  OpenSharedRecordFile(ResultFileName);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUT.png STOP_SECONDS [EVENT]...\n", argv[0]);
    return 2;
  }
  headless::Reset();
  for (int i = 3; i < argc; ++i) {
    if (!Schedule(argv[i])) {
      std::fprintf(stderr, "bad event: %s\n", argv[i]);
      return 2;
    }
  }
  headless::StopAt(Seconds(argv[2]));
  const int result = headless::Run([] { MainLoop(); });
  if (!headless::SaveSurfacePng(argv[1])) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("%s\n", result == headless::Stopped ? "stopped" : ("ended " + std::to_string(result)).c_str());
  return 0;
}
