/*
 * Names the network filesystem a path lies on, or gives an empty string. The path is first reduced
 * to one that should exist, since a type can only be read there. An installed probe then decides;
 * otherwise statfs's type is looked up in a table, or Windows judges the path and its drive.
 */
#include "db/sqlite/NetworkFileSystem.h"

#include <atomic>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/vfs.h>
#endif

namespace quillmere::db::sqlite {
namespace {

namespace fs = std::filesystem;

// The magic numbers of linux/magic.h.
constexpr struct {
  // Zero-extended, as statfsType returns it: 0xFF534D42 with its sign extended would match no
  // entry.
  std::uint64_t type;
  const char* name;
} kNetworkFileSystems[] = {
    {0x6969, "nfs"},          {0x517B, "smb"},         {0xFF534D42, "cifs"}, {0xFE534D42, "smb2"},
    {0x5346414F, "afs"},      {0x6B414653, "afs"},     {0x73757245, "coda"}, {0x564C, "ncp"},
    {0x00C36400, "ceph"},
};

std::atomic<FileSystemTypeProbe> g_probe{nullptr};

// The file, or the directory it would be created in.
fs::path existingPart(const fs::path& file) {
  std::error_code ec;
  // With ec an unreadable path counts as missing instead of throwing.
  if (fs::exists(file, ec)) return file;
  fs::path dir = file.parent_path();
  // A bare "data.db" has an empty parent, meaning the current directory. Only one level is
  // climbed.
  return dir.empty() ? fs::path(".") : dir;
}

#ifndef _WIN32
std::optional<std::uint64_t> statfsType(const fs::path& path) {
  struct statfs info {};
  if (statfs(path.c_str(), &info) != 0) return std::nullopt;
  // f_type is signed on some ABIs; the magic numbers are 32-bit.
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(info.f_type));
}
#endif

}  // namespace

std::string networkFileSystemName(std::uint64_t type) {
  for (const auto& known : kNetworkFileSystems) {
    if (known.type == type) return known.name;
  }
  return {};
}

void setFileSystemTypeProbe(FileSystemTypeProbe probe) noexcept { g_probe.store(probe); }

std::string networkFileSystemOf(const fs::path& file) {
  const fs::path at = existingPart(file);
  // Loaded once, so the pointer tested is the one called even if another thread swaps it.
  if (const FileSystemTypeProbe probe = g_probe.load()) {
    const auto type = probe(at);
    return type ? networkFileSystemName(*type) : std::string();
  }
#ifdef _WIN32
  std::error_code ec;
  const std::wstring full = fs::absolute(at, ec).wstring();
  if (ec) return {};
  if (full.rfind(L"\\\\", 0) == 0 && full.rfind(L"\\\\?\\", 0) != 0 && full.rfind(L"\\\\.\\", 0) != 0) {
    return "a network share";
  }
  wchar_t root[MAX_PATH + 1];
  if (!GetVolumePathNameW(full.c_str(), root, MAX_PATH + 1)) return {};
  // A mapped letter such as Z: has no leading backslashes; its drive type tells.
  if (std::wstring(root).rfind(L"\\\\", 0) == 0 || GetDriveTypeW(root) == DRIVE_REMOTE) return "a network drive";
  return {};
#else
  const auto type = statfsType(at);
  return type ? networkFileSystemName(*type) : std::string();
#endif
}

}  // namespace quillmere::db::sqlite
