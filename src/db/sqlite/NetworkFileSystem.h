// NetworkFileSystem: whether a database file lies on another machine's disk.
//
// An embedded database serves the programs of one machine. SQLite's
// write-ahead log keeps its index in memory shared between the processes
// that have the file open, which cannot reach across machines, and file
// locks over network shares are unreliable: workstations that open one file
// on a share can corrupt it. Such a file is found by its filesystem's type
// (the well-known network filesystems only: NFS, SMB/CIFS, AFS, Coda,
// NetWare, Ceph; on Windows a remote drive or a UNC path).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace quillmere::db::sqlite {

// The network filesystem holding file, or its directory when the file does
// not exist yet ("nfs", "cifs", ...); empty when it is local or cannot be
// told.
std::string networkFileSystemOf(const std::filesystem::path& file);

// The name of a Linux filesystem type (statfs's f_type) that is a network
// filesystem; empty for any other type.
std::string networkFileSystemName(std::uint64_t type);

// Tests stand a probe of their own in for statfs, since no network share can
// be mounted where they run; null restores the system's.
using FileSystemTypeProbe = std::optional<std::uint64_t> (*)(const std::filesystem::path&);
void setFileSystemTypeProbe(FileSystemTypeProbe probe) noexcept;

}  // namespace quillmere::db::sqlite
