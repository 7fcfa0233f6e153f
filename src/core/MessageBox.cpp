// The process-wide message handler and the platform's own message box.
//
// The handler is called outside the lock: a terminal handler waits for the
// user, and another thread must still be able to install a handler or show
// its own message meanwhile.
#include "quillmere/MessageBox.h"

#include <mutex>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdio>
#include <string>
#endif

namespace quillmere {

namespace {

std::mutex g_handlerMutex;
MessageBoxHandler g_handler;

void showPlatformMessage(const Text& message) {
#ifdef _WIN32
  // No owner window and no caption: the system supplies its default title.
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  MessageBoxW(nullptr, reinterpret_cast<const wchar_t*>(message.c_str()), nullptr,
              MB_ICONINFORMATION | MB_OK);
#else
  // Without a host of its own there is nobody to press OK: tell standard
  // error and carry on rather than hang a service.
  std::string line = toUtf8(message);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
#endif
}

}  // namespace

void setMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard lock(g_handlerMutex);
  g_handler = std::move(handler);
}

void ShowInformationMessage(const Text& message) {
  MessageBoxHandler handler;
  {
    std::lock_guard lock(g_handlerMutex);
    handler = g_handler;
  }
  if (handler) {
    handler(message);
  } else {
    showPlatformMessage(message);
  }
}

}  // namespace quillmere
