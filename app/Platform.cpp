// The command line, the environment and standard output, as each platform
// gives them (Platform.h).
#include "Platform.h"

#include <cstdlib>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <streambuf>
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

HANDLE consoleOf(DWORD standard) {
  HANDLE handle = GetStdHandle(standard);
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr || !GetConsoleMode(handle, &mode)) return nullptr;
  return handle;
}

// The length of s without a character cut short at its end, whose other
// bytes are still to come.
std::size_t wholeCharacters(const std::string& s) {
  std::size_t lead = s.size();
  for (int back = 0; back < 4 && lead > 0; ++back) {
    const auto c = static_cast<unsigned char>(s[--lead]);
    if ((c & 0xC0) == 0x80) continue;
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    return lead + length <= s.size() ? s.size() : lead;
  }
  return s.size();
}

// A stream's text for a console, as UTF-16 through WriteConsoleW: bytes
// written to a console are read in its code page (437 or 850, not UTF-8),
// and SetConsoleOutputCP would change that for the whole console, after the
// run too. A write that fails fails the stream, as for a file.
class ConsoleBuffer final : public std::streambuf {
 public:
  ConsoleBuffer(std::ostream& stream, HANDLE console)
      : stream_(stream), console_(console), original_(stream.rdbuf(this)) {}
  ConsoleBuffer(const ConsoleBuffer&) = delete;
  ConsoleBuffer& operator=(const ConsoleBuffer&) = delete;
  ~ConsoleBuffer() override {
    write(pending_.size());
    stream_.rdbuf(original_);
  }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return sync() == 0 ? traits_type::not_eof(c) : traits_type::eof();
    pending_ += traits_type::to_char_type(c);
    return pending_.size() < kChunk || sync() == 0 ? c : traits_type::eof();
  }

  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<std::size_t>(n));
    return pending_.size() < kChunk || sync() == 0 ? n : 0;
  }

  int sync() override { return write(wholeCharacters(pending_)) ? 0 : -1; }

 private:
  static constexpr std::size_t kChunk = 8192;

  bool write(std::size_t bytes) {
    const Text text = fromUtf8(std::string_view(pending_).substr(0, bytes));
    pending_.erase(0, bytes);
    const std::wstring wide(text.begin(), text.end());
    for (std::size_t at = 0; at < wide.size();) {
      // In pieces a console takes at once, never between the halves of a pair.
      auto count = std::min(wide.size() - at, kChunk);
      if (at + count < wide.size() && isHighSurrogate(wide[at + count - 1])) --count;
      DWORD written = 0;
      if (!WriteConsoleW(console_, wide.data() + at, static_cast<DWORD>(count), &written, nullptr) || written == 0)
        return false;
      at += written;
    }
    return true;
  }

  std::ostream& stream_;
  HANDLE console_;
  std::streambuf* original_;
  std::string pending_;
};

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

std::string localDataHome() { return environment("LOCALAPPDATA"); }

void showTextOnConsoles() {
  static std::optional<ConsoleBuffer> out, err;
  if (HANDLE console = consoleOf(STD_OUTPUT_HANDLE)) out.emplace(std::cout, console);
  if (HANDLE console = consoleOf(STD_ERROR_HANDLE)) err.emplace(std::cerr, console);
}

// The C runtime's text mode writes every "\n" as "\r\n", also the line
// breaks inside a CSV field, so a remark read back is not the one stored.
void keepOutputBytes(bool errorsToo) {
  std::fflush(stdout);
  _setmode(_fileno(stdout), _O_BINARY);
  if (errorsToo) _setmode(_fileno(stderr), _O_BINARY);
}

#else

std::vector<std::string> commandLine(int argc, char** argv) { return {argv + 1, argv + argc}; }

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string localDataHome() { return {}; }

void showTextOnConsoles() {}

void keepOutputBytes(bool) {}

#endif

}  // namespace quillmere::cli
