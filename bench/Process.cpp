// One lookup as a whole process: the command-line host's `lookup` against
// a hand-written program doing the same (raw/RawLookup.cpp), each started
// afresh for the next item of the random sequence, as a script that looks
// items up one command at a time does. Start-up, opening the database and
// preparing every statement are part of both. The time of a run is the
// child's own processor time (user and system, from wait4), so the
// benchmark program's spawning is left out.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "Session.h"

extern char** environ;

namespace quillmere::bench {
namespace {

double childSeconds(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  for (int fd = 0; fd <= 2; ++fd) posix_spawn_file_actions_addopen(&files, fd, "/dev/null", fd ? O_WRONLY : O_RDONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (rc != 0) throw std::runtime_error("cannot start " + command[0]);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(command[0] + " failed");
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void run(benchmark::State& state, bool component) {
  const BenchDatabase& db = benchDatabase(kLargeItems);
  const std::string connect = "Provider=SQLite;Data Source=" + db.path;
  Cycle<std::string> items(db.keys.randomItems);
  for (auto _ : state) {
    const std::string& item = items.next();
    state.SetIterationTime(component ? childSeconds({QUILLMERE_CLI_PATH, "--connect", connect, "lookup", item,
                                                     "--location", db.keys.locationCode})
                                     : childSeconds({QUILLMERE_RAW_LOOKUP_PATH, db.path, item, db.keys.locationCode}));
  }
}

const bool registered = [] {
  const std::string name = "Process.Lookup/" + sizeName(kLargeItems);
  const auto min = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
  benchmark::RegisterBenchmark(name.c_str(), [](benchmark::State& s) { run(s, true); })
      ->UseManualTime()
      ->ComputeStatistics("min", min);
  benchmark::RegisterBenchmark((name + "/raw").c_str(), [](benchmark::State& s) { run(s, false); })
      ->UseManualTime()
      ->ComputeStatistics("min", min);
  addComparison({"quillmere lookup, a whole process", name + "/manual_time", name + "/raw/manual_time",
                 Target::Report, 0});
  return true;
}();

}  // namespace
}  // namespace quillmere::bench
