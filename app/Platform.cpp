// The command line and the environment, as each platform gives them
// (Platform.h).
#include "Platform.h"

#include <cstdlib>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "quillmere/Text.h"
#endif

namespace quillmere::cli {

std::filesystem::path pathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8Of(const std::filesystem::path& path) {
  const std::u8string chars = path.u8string();
  return {chars.begin(), chars.end()};
}

#ifdef _WIN32

namespace {

bool isHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

std::string utf8OfRun(std::wstring_view wide) { return toUtf8(Text(wide.begin(), wide.end())); }

// toUtf8 would put U+FFFD for a lone surrogate, and the host would store
// that as if it had been typed. Its code point's three bytes instead are
// refused by the host's UTF-8 check, which names the argument.
std::string utf8FromWide(std::wstring_view wide) {
  std::string out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const wchar_t c = wide[i];
    if (isHighSurrogate(c) && i + 1 < wide.size() && isLowSurrogate(wide[i + 1])) {
      ++i;
      continue;
    }
    if (!isHighSurrogate(c) && !isLowSurrogate(c)) continue;
    out += utf8OfRun(wide.substr(start, i - start));
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
    start = i + 1;
  }
  return out + utf8OfRun(wide.substr(start));
}

}  // namespace

std::vector<std::string> commandLine(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return {argv + std::min(argc, 1), argv + argc};
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(utf8FromWide(wide[i]));
  LocalFree(static_cast<HLOCAL>(wide));
  return args;
}

// GetEnvironmentVariableW, not _wgetenv: in a program with a narrow main
// the C runtime makes its wide environment from the ANSI one, lossy as that
// is.
std::string environment(const char* name) {
  const std::wstring wideName(name, name + std::strlen(name));
  DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  while (size > 0) {
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
    if (length < size) {
      value.resize(length);
      return utf8FromWide(value);
    }
    size = length;  // it grew in between
  }
  return {};
}

#else

std::vector<std::string> commandLine(int argc, char** argv) { return {argv + 1, argv + argc}; }

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

#endif

}  // namespace quillmere::cli
