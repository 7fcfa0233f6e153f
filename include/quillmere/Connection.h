// SPDX-License-Identifier: MIT
//
// Connection: the database connection of the platform layer.
//
// It offers the operations of ADO's Connection that the component relies on
// (State, Open, Close, Execute) with the same observable results, over a
// provider chosen from the connection string: the embedded SQLite provider
// or the ODBC provider.
#pragma once

#include <cstdint>
#include <memory>

#include "quillmere/Object.h"
#include "quillmere/Text.h"
#include "quillmere/Export.h"

namespace quillmere {
namespace detail {
struct ConnectionState;
struct ConnectionAccess;
}  // namespace detail

class Recordset;

inline constexpr std::int32_t adStateClosed = 0;
inline constexpr std::int32_t adStateOpen = 1;

class QUILLMERE_API Connection : public Object {
 public:
  Connection();
  ~Connection() override;

  std::int32_t State() const noexcept;

  // Opens the provider that the string names. Fails (3705) when already
  // open; a string the layer or the database refuses fails with the
  // provider's error, and the connection stays closed.
  void Open(const Text& connectionString, const Text& userId = {}, const Text& password = {},
            std::int32_t options = -1);
  void Close();  // 3704 when closed

  // Runs a command; the returned result set may be dropped unread. 3709
  // when the connection is closed.
  RefPtr<Recordset> Execute(const Text& commandText, std::int32_t options = -1);

  // Held by a member that only reads, for as long as it runs: its commands
  // read one state of the database, and the embedded database takes its
  // read lock once instead of once per command. A command that writes ends
  // the snapshot first and runs as its own unit, as it would without one;
  // the reads after it see what it wrote. Snapshots nest (a lookup inside
  // a lookup shares the outer one); the outermost ends it, also when the
  // member fails.
  class ReadSnapshot {
   public:
    explicit ReadSnapshot(Connection& connection) noexcept;
    ~ReadSnapshot();
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

   private:
    Connection& connection_;
  };

 private:
  friend struct detail::ConnectionAccess;
  std::unique_ptr<detail::ConnectionState> state_;
};

}  // namespace quillmere
