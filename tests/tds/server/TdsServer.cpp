// The test server's listener and sessions. One thread accepts, one thread
// serves each connection; all of them poll in short slices and look at the
// stop flag in between, so the destructor never waits longer than a slice
// plus whatever a stall has left of its own bound.
//
// A session follows the order of [MS-TDS] 3.2/3.3: PRELOGIN (answered
// without encryption, so the login travels in the clear), LOGIN7, then SQL
// batches and attentions until the client goes. Messages the client sends
// may span several packets; answers are cut into packets of the size the
// login asked for.
#include "TdsServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "TdsEncoding.h"
#include "db/Provider.h"
#include "quillmere/Error.h"

namespace quillmere::test::tds {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kPacketBatch = 0x01;
constexpr std::uint8_t kPacketReply = 0x04;
constexpr std::uint8_t kPacketAttention = 0x06;
constexpr std::uint8_t kPacketTransaction = 0x0E;
constexpr std::uint8_t kPacketLogin7 = 0x10;
constexpr std::uint8_t kPacketPrelogin = 0x12;
// Set in the second header byte of the last packet of a message. readMessage() appends packets
// until it sees this bit, and sendPackets() sets it only on the packet that ends an answer.
constexpr std::uint8_t kStatusEom = 0x01;

constexpr int kSliceMs = 50;
// A client that says nothing for this long is gone.
constexpr auto kIdleLimit = std::chrono::seconds(120);
// The rest of a message that has begun must follow within this.
constexpr auto kMessageLimit = std::chrono::seconds(10);

// One entry of the script list. With exact the whole batch must equal the prefix, case included;
// without it the batch need only start with the prefix, in any case.
struct Script {
  Text prefix;
  bool exact = false;
  int remaining = 0;  // 0: unlimited
  Answer answer;
};

Text trimmedStart(TextView t) {
  std::size_t i = 0;
  while (i < t.size() && (t[i] == u' ' || t[i] == u'\t' || t[i] == u'\r' || t[i] == u'\n')) ++i;
  return Text(t.substr(i));
}

}  // namespace

// --- Answer -----------------------------------------------------------------

Answer& Answer::rows(std::vector<CannedColumn> columns, std::vector<std::vector<Variant>> rows) {
  // Each builder call appends one step and returns the same object, so calls chain. play() runs
  // the steps in the order they were added.
  AnswerStep s;
  s.kind = AnswerStep::Kind::Rows;
  s.columns = std::move(columns);
  s.rows = std::move(rows);
  steps_.push_back(std::move(s));
  return *this;
}

Answer& Answer::count(std::int64_t count) {
  AnswerStep s;
  s.kind = AnswerStep::Kind::Count;
  s.count = count;
  steps_.push_back(std::move(s));
  return *this;
}

Answer& Answer::error(std::int32_t number, std::uint8_t severity, Text text, std::uint8_t state, Text procedure) {
  AnswerStep s;
  s.kind = AnswerStep::Kind::Message;
  s.number = number;
  s.severity = severity;
  s.state = state;
  s.text = std::move(text);
  s.procedure = std::move(procedure);
  steps_.push_back(std::move(s));
  return *this;
}

// Severity 0 keeps the step below the error threshold of 10, so it goes out as INFO and play()
// adds no DONE for it.
Answer& Answer::info(std::int32_t number, Text text) { return error(number, 0, std::move(text)); }

Answer& Answer::host() {
  AnswerStep s;
  s.kind = AnswerStep::Kind::Host;
  steps_.push_back(std::move(s));
  return *this;
}

Answer& Answer::hostDroppedAfter(int rows) {
  AnswerStep s;
  s.kind = AnswerStep::Kind::Host;
  // With 0 the client gets only the column metadata before the connection closes. If the result
  // has fewer rows than asked for, it closes after the last one.
  s.dropAfterRows = rows;
  steps_.push_back(std::move(s));
  return *this;
}

Answer& Answer::drop() {
  AnswerStep s;
  s.kind = AnswerStep::Kind::Drop;
  steps_.push_back(std::move(s));
  return *this;
}

Answer& Answer::stall(double seconds) {
  AnswerStep s;
  s.kind = AnswerStep::Kind::Stall;
  s.seconds = seconds;
  steps_.push_back(std::move(s));
  return *this;
}

// The second hex digit is the minor version that tdsMinor() extracts, and the codes rise with the
// version, which lets login() cap a client's version with a plain minimum.
std::uint32_t tdsVersionCode(const std::string& name) {
  if (name == "7.0") return 0x70000000;
  if (name == "7.1") return 0x71000001;
  if (name == "7.2") return 0x72090002;
  if (name == "7.3") return 0x730B0003;
  if (name == "7.4") return 0x74000004;
  throw std::invalid_argument("unknown TDS version " + name);
}

std::string tdsVersionName(std::uint32_t code) {
  const int minor = tdsMinor(code);
  // The top four bits must be 7: 0x72090002 gives "7.2", while 0x75000000 has minor version 5 and
  // is unknown.
  if ((code >> 28) != 7 || minor > 4) return "unknown";
  return "7." + std::to_string(minor);
}

// --- Shared state ---------------------------------------------------------------

struct TdsServer::State {
  std::filesystem::path database;
  int listenFd = -1;
  std::uint16_t port = 0;
  // Atomic because every polling loop reads it without taking the mutex.
  std::atomic<bool> stopping{false};
  std::thread acceptor;

  // Guards all the fields below it, which the test's thread and the session threads share.
  // Database, listening socket and port need no lock: they are set before the acceptor thread
  // starts.
  mutable std::mutex mutex;
  // A thread stays in this list after its connection has ended; the destructor joins them all.
  std::vector<std::thread> sessions;
  double stallBeforePrelogin = 0, stallAfterLogin = 0, stallInBatch = 0;
  bool refuseLogin = false;
  std::vector<Script> scripts;
  std::vector<Text> batches;
  std::vector<LoginRecord> logins;
  int attentions = 0;
  int connections = 0;
  int active = 0;

  void acceptLoop();
  void serve(int fd);

  // The answer scripted for a batch, counting its use.
  std::optional<Answer> scriptFor(const Text& batch) {
    std::lock_guard lock(mutex);
    // Searches from the newest entry back, so a later answer() overrides an earlier one that
    // matches the same batch.
    for (auto it = scripts.rbegin(); it != scripts.rend(); ++it) {
      bool match = it->exact ? batch == it->prefix : startsWithIgnoreCase(batch, it->prefix);
      if (!match) continue;
      // Copied before the entry may be erased, and because the session plays the answer after the
      // lock is released.
      Answer a = it->answer;
      // An entry with one use left drops to 0 and is erased; one that started at 0 skips the
      // countdown and stays for good. base() of the next reverse iterator is the forward iterator
      // to this same element.
      if (it->remaining > 0 && --it->remaining == 0) scripts.erase(std::next(it).base());
      return a;
    }
    return std::nullopt;
  }
};

// --- One session -------------------------------------------------------------

namespace {

// A client message put together from its packets, without their headers.
struct Message {
  std::uint8_t type = 0;
  std::vector<std::uint8_t> body;
};

// Thrown from any depth to end the session; serve() catches it and closes the socket. It is not a
// std::exception, so it needs a catch clause of its own.
struct SessionEnded {};

// The conversation on one connection, run on that connection's thread. Replies collect in out_ and
// leave on a flush. The socket belongs to serve(), which closes it once run() has returned or
// thrown.
class Session {
 public:
  Session(TdsServer::State& state, int fd) : state_(state), fd_(fd) {}

  void run() {
    double stall;
    {
      std::lock_guard lock(state_.mutex);
      stall = state_.stallBeforePrelogin;
    }
    if (stall > 0 && pause(stall, false) != Pause::Elapsed) return;

    Message m = readMessage();
    if (m.type == kPacketPrelogin) {
      answerPrelogin();
      m = readMessage();
    }
    // A client may skip PRELOGIN and open with LOGIN7; any other message at this point ends the
    // session without a reply.
    if (m.type != kPacketLogin7) return;
    if (!login(m.body)) return;

    // The breaks below leave only the switch. The loop itself ends by an exception, normally
    // SessionEnded from a read, a write or a scripted drop.
    for (;;) {
      m = readMessage();
      switch (m.type) {
        case kPacketBatch:
          batch(m.body);
          break;
        case kPacketAttention:
          acknowledgeAttention();
          break;
        case kPacketTransaction:
          // Commit or rollback of a transaction the host never opened.
          writeDone(out_, kTokenDone, kDoneFinal, 0, 0, version_);
          flush();
          break;
        default:
          // The client gets an error and a DONE rather than a closed connection, so the session
          // goes on with the next message.
          sendError(40000, 16, u"The test server does not serve this request.", {});
          writeDone(out_, kTokenDone, kDoneError, 0, 0, version_);
          flush();
          break;
      }
    }
  }

 private:
  enum class Pause { Elapsed, Attention, Closed, Stopped };

  // Waits `seconds`, ending early when the server stops or the client goes;
  // with watchAttention an attention from the client ends it too.
  Pause pause(double seconds, bool watchAttention) {
    // The duration cast keeps fractions of a second, so a test can stall for 0.2 seconds.
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < end) {
      if (state_.stopping) return Pause::Stopped;
      pollfd p{fd_, POLLIN, 0};
      int ready = ::poll(&p, 1, kSliceMs);
      if (ready <= 0) continue;
      std::uint8_t peek[8];
      // Peeking leaves the bytes in the socket, so a request that arrives during the stall can
      // still be read whole afterwards. A result of 0 means the client has closed its side.
      ssize_t n = ::recv(fd_, peek, sizeof peek, MSG_PEEK | MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) return Pause::Closed;
      if (watchAttention && n >= 1 && peek[0] == kPacketAttention) {
        // Takes the attention off the socket, or the main loop would read it again and acknowledge
        // it twice.
        readMessage();
        return Pause::Attention;
      }
      // Something the stall must not answer yet: leave it queued.
      std::this_thread::sleep_for(std::chrono::milliseconds(kSliceMs));
    }
    return Pause::Elapsed;
  }

  // Reads exactly n bytes; throws SessionEnded when the client goes, the
  // server stops or the deadline passes.
  void readExactly(std::uint8_t* p, std::size_t n, Clock::time_point deadline) {
    while (n > 0) {
      if (state_.stopping || Clock::now() > deadline) throw SessionEnded{};
      pollfd pfd{fd_, POLLIN, 0};
      if (::poll(&pfd, 1, kSliceMs) <= 0) continue;
      ssize_t got = ::recv(fd_, p, n, 0);
      // A short read is normal on a stream, and the loop goes on for the rest. Zero bytes means
      // the client has closed; an interrupted or empty read is tried again.
      if (got <= 0) {
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        throw SessionEnded{};
      }
      p += got;
      n -= static_cast<std::size_t>(got);
    }
  }

  Message readMessage() {
    Message m;
    // The long idle limit covers only the wait for the first byte. Once that is in, each packet
    // gets the shorter limit, and the first byte of a following packet must come within the limit
    // of the one before.
    auto deadline = Clock::now() + kIdleLimit;
    for (;;) {
      std::uint8_t header[8];
      readExactly(header, 1, deadline);
      deadline = Clock::now() + kMessageLimit;
      readExactly(header + 1, 7, deadline);
      // The length is big-endian and counts the 8 header bytes: 0x01 0x10 is 272, which leaves 264
      // bytes of body.
      const std::size_t length = static_cast<std::size_t>(header[2]) << 8 | header[3];
      // A length below 8 would make the subtraction below wrap around to a huge size.
      if (length < 8) throw SessionEnded{};
      const std::size_t at = m.body.size();
      m.body.resize(at + length - 8);
      readExactly(m.body.data() + at, length - 8, deadline);
      m.type = header[0];
      if (header[1] & kStatusEom) return m;
    }
  }

  void flush() {
    sendPackets(out_.data(), true);
    out_ = Bytes();
    // The offset pointed into the buffer just sent and means nothing in the new one.
    lastDone_.reset();
  }

  void sendAll(const std::uint8_t* p, std::size_t n) {
    // One deadline for the whole block, so a client that stops reading cannot hold the session
    // thread forever.
    const auto deadline = Clock::now() + kMessageLimit;
    while (n > 0) {
      if (state_.stopping || Clock::now() > deadline) throw SessionEnded{};
      pollfd pfd{fd_, POLLOUT, 0};
      if (::poll(&pfd, 1, kSliceMs) <= 0) continue;
      // Without MSG_NOSIGNAL, writing to a connection the client has closed would raise SIGPIPE
      // and by default kill the test process; this way the call just fails.
      ssize_t sent = ::send(fd_, p, n, MSG_NOSIGNAL);
      if (sent <= 0) {
        if (sent < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        throw SessionEnded{};
      }
      p += sent;
      n -= static_cast<std::size_t>(sent);
    }
  }

  void answerPrelogin() {
    // VERSION, ENCRYPTION (not supported), INSTOPT, THREADID, MARS.
    struct Option {
      std::uint8_t token;
      std::vector<std::uint8_t> data;
    };
    const Option options[] = {{0x00, {16, 0, 0x10, 0x00, 0, 0}}, {0x01, {0x02}}, {0x02, {0x00}}, {0x03, {}}, {0x04, {0x00}}};
    // Five bytes for each table entry (token, offset, length) and one for the terminator: 5 * 5 +
    // 1 = 26. The option data thus starts at 26, then 32, 33, 34 and 34 again, as THREADID is
    // empty.
    const std::size_t headerSize = std::size(options) * 5 + 1;
    std::size_t offset = headerSize;
    Bytes body;
    for (const Option& o : options) {
      body.u8(o.token);
      // Offsets and lengths here are big-endian, whereas Bytes::u16 writes little-endian, so the
      // two bytes are written by hand.
      body.u8(static_cast<std::uint8_t>(offset >> 8)), body.u8(static_cast<std::uint8_t>(offset));
      body.u8(static_cast<std::uint8_t>(o.data.size() >> 8)), body.u8(static_cast<std::uint8_t>(o.data.size()));
      offset += o.data.size();
    }
    // Ends the option table; the data follows in the same order, which the offsets above rely on.
    body.u8(0xFF);
    for (const Option& o : options) body.raw(o.data.data(), o.data.size());
    out_ = body;
    flush();
  }

  static Text textAt(const std::vector<std::uint8_t>& b, std::size_t offsetField, bool obfuscated = false) {
    // The field is a pair of little-endian 16-bit numbers: a byte offset into the body and a
    // length in characters. A field beyond the body gives empty text, and text running past the
    // end is cut there.
    if (offsetField + 4 > b.size()) return {};
    const std::size_t at = b[offsetField] | b[offsetField + 1] << 8;
    const std::size_t chars = b[offsetField + 2] | b[offsetField + 3] << 8;
    Text t;
    for (std::size_t i = 0; i < chars && at + 2 * i + 1 < b.size(); ++i) {
      std::uint8_t lo = b[at + 2 * i], hi = b[at + 2 * i + 1];
      if (obfuscated) {
        // Each byte had its nibbles swapped, then was XORed with 0xA5.
        auto undo = [](std::uint8_t x) {
          // The steps are undone in reverse order, XOR first and then the swap: 0xB3 becomes 0x16
          // and then 0x61, the letter a.
          x ^= 0xA5;
          return static_cast<std::uint8_t>((x << 4) | (x >> 4));
        };
        lo = undo(lo), hi = undo(hi);
      }
      t += static_cast<char16_t>(lo | hi << 8);
    }
    return t;
  }

  static std::uint32_t u32At(const std::vector<std::uint8_t>& b, std::size_t at) {
    // A body too short for the field reads as 0. login() turns a version of 0 into 7.1 and a
    // packet size of 0 into 4096.
    if (at + 4 > b.size()) return 0;
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
  }

  bool login(const std::vector<std::uint8_t>& b) {
    LoginRecord r;
    r.tdsVersion = u32At(b, 4);
    r.packetSize = u32At(b, 8);
    // From here on each position holds an offset and length pair for textAt(), while the two
    // fields above are plain numbers.
    r.hostName = textAt(b, 36);
    r.userName = textAt(b, 40);
    r.password = textAt(b, 44, true);
    r.appName = textAt(b, 48);
    r.serverName = textAt(b, 52);
    r.language = textAt(b, 64);
    r.database = textAt(b, 68);
    bool refuse;
    double stall;
    {
      std::lock_guard lock(state_.mutex);
      // Recorded before the stall and the refusal, so logins() also shows attempts that never
      // succeeded.
      state_.logins.push_back(r);
      refuse = state_.refuseLogin;
      stall = state_.stallAfterLogin;
    }
    // A client newer than 7.4 is answered as 7.4, and one older than 7.1 as 7.1. Everything
    // written afterwards goes by this version, not by the one asked for.
    version_ = std::min(r.tdsVersion, tdsVersionCode("7.4"));
    if (tdsMinor(version_) < 1) version_ = tdsVersionCode("7.1");
    // Sizes outside 512 to 32767 fall back to 4096. sendPackets() subtracts the 8 header bytes
    // from this value and puts packet lengths in 16 bits, so it must stay within such bounds.
    packetSize_ = r.packetSize >= 512 && r.packetSize <= 32767 ? r.packetSize : 4096;
    database_ = r.database.empty() ? Text(u"Inventory") : r.database;

    // Returning false makes run() end, and the connection closes with no answer.
    if (stall > 0 && pause(stall, false) != Pause::Elapsed) return false;
    if (refuse) {
      sendError(18456, 14, u"Login failed for user '" + r.userName + u"'.", {});
      writeDone(out_, kTokenDone, kDoneError, 0, 0, version_);
      flush();
      return false;
    }
    writeLoginAnswer(out_, version_, database_, packetSize_);
    flush();
    return true;
  }

  // Only adds the message to out_; the caller follows with a DONE and a flush. Info messages take
  // this path too, as writeMessage() picks the token by severity.
  void sendError(std::int32_t number, std::uint8_t severity, TextView text, TextView procedure, std::uint8_t state = 1) {
    writeMessage(out_, number, state, severity, text, procedure, version_);
  }

  void done(std::uint8_t token, std::uint16_t status, std::uint16_t command, std::uint64_t count) {
    // The status comes right after the one-byte token, hence the 1. Every DONE is written with the
    // "more" bit, because the caller cannot know whether another step follows; finish() clears it
    // on the last.
    lastDone_ = out_.size() + 1;
    writeDone(out_, token, status | kDoneMore, command, count, version_);
  }

  // The last DONE of the answer carries no "more" bit.
  void finish() {
    // True only when that DONE is the very end of the buffer: 4 bytes of status and command, then
    // a count of 8 bytes from 7.2 on and 4 before. For a DONE at 100 in 7.4, 101 + 4 + 8 = 113
    // must be the size.
    if (lastDone_ && *lastDone_ + 4 + (tdsMinor(version_) >= 2 ? 8 : 4) == out_.size()) {
      const auto& d = out_.data();
      const std::uint16_t status = static_cast<std::uint16_t>((d[*lastDone_] | d[*lastDone_ + 1] << 8) & ~kDoneMore);
      out_.patch16(*lastDone_, status);
    } else {
      // Reached when nothing was written, when a message follows the last DONE, or when the
      // earlier part has already been sent and can no longer be patched.
      writeDone(out_, kTokenDone, kDoneFinal, 0, 0, version_);
    }
    flush();
  }

  void acknowledgeAttention() {
    {
      std::lock_guard lock(state_.mutex);
      ++state_.attentions;
    }
    // Output not yet sent belongs to the cancelled request and is thrown away; the client waits
    // for a DONE with the attention bit.
    out_ = Bytes();
    writeDone(out_, kTokenDone, kDoneAttention, 0, 0, version_);
    flush();
  }

  static Text decodeUtf16(const std::uint8_t* p, std::size_t bytes) {
    Text t;
    t.reserve(bytes / 2);
    // An odd byte at the end is ignored.
    for (std::size_t i = 0; i + 1 < bytes; i += 2) t += static_cast<char16_t>(p[i] | p[i + 1] << 8);
    return t;
  }

  // Statements a driver sends on its own behalf, which the procedure host
  // has no use for.
  static bool isSessionStatement(const Text& text) {
    // The trailing blank keeps longer words that merely begin with SET or USE from matching.
    static const char16_t* const kPrefixes[] = {u"SET ", u"USE "};
    const Text t = trimmedStart(text);
    for (const char16_t* p : kPrefixes)
      if (startsWithIgnoreCase(t, p)) return true;
    return false;
  }

  // A client's own transaction (BEGIN TRAN[SACTION], COMMIT, ROLLBACK, and
  // the "IF @@TRANCOUNT > 0 ..." a driver ends one with) as the SQLite
  // statement that does the same on the host's connection; empty for any
  // other batch, and an empty text where nothing is to be done. A real server keeps such a transaction open across
  // batches, and a client that rolls back must find nothing changed.
  std::optional<Text> transactionStatement(const Text& text) {
    // This changes inTransaction_ as well as translating, so it must be called just once for each
    // batch, and the statement it returns must then be run.
    Text t = trimmedStart(text);
    while (!t.empty() && (t.back() == u' ' || t.back() == u';' || t.back() == u'\n' || t.back() == u'\r')) t.pop_back();
    bool conditional = false;
    if (startsWithIgnoreCase(t, u"IF @@TRANCOUNT")) {
      // 14 is the length of "IF @@TRANCOUNT". The first C or R after it starts the verb, so "IF
      // @@TRANCOUNT > 0 ROLLBACK TRAN" becomes "ROLLBACK TRAN".
      const std::size_t verb = t.find_first_of(u"CRcr", 14);
      if (verb == Text::npos) return std::nullopt;
      t = t.substr(verb);
      conditional = true;
    }
    auto is = [&](std::initializer_list<const char16_t*> forms) {
      for (const char16_t* f : forms)
        if (equalsIgnoreCase(t, f)) return true;
      return false;
    };
    if (!conditional && is({u"BEGIN TRAN", u"BEGIN TRANSACTION"})) {
      if (inTransaction_) return Text();  // nested: the outer one decides
      inTransaction_ = true;
      return Text(u"BEGIN");
    }
    const bool commit = is({u"COMMIT", u"COMMIT TRAN", u"COMMIT TRANSACTION"});
    const bool rollback = is({u"ROLLBACK", u"ROLLBACK TRAN", u"ROLLBACK TRANSACTION"});
    if (!commit && !rollback) return std::nullopt;
    // SQLite reports an error for a COMMIT or ROLLBACK without an open transaction; the empty text
    // makes batch() answer with a bare DONE instead.
    if (!inTransaction_) return Text();
    inTransaction_ = false;
    return Text(commit ? u"COMMIT" : u"ROLLBACK");
  }

  void batch(const std::vector<std::uint8_t>& body) {
    std::size_t start = 0;
    // From 7.2 on the text follows a block of headers whose first four bytes give its total
    // length, themselves included. A total of 22 puts the text at byte 22; a total below 4 or
    // beyond the body is taken to mean there is no such block.
    if (tdsMinor(version_) >= 2 && body.size() >= 4) {
      const std::uint32_t total = u32At(body, 0);
      if (total >= 4 && total <= body.size()) start = total;
    }
    const Text text = decodeUtf16(body.data() + start, body.size() - start);
    double stall;
    {
      std::lock_guard lock(state_.mutex);
      // Recorded before the stall and before any answer, so a test can see a batch that was
      // cancelled or dropped.
      state_.batches.push_back(text);
      stall = state_.stallInBatch;
    }
    if (stall > 0) {
      Pause p = pause(stall, true);
      // The batch is given up here and never reaches a script or the host.
      if (p == Pause::Attention) return acknowledgeAttention();
      if (p != Pause::Elapsed) throw SessionEnded{};
    }
    // Scripts come first, so a test can also replace the answer to SET, USE or transaction
    // statements.
    if (std::optional<Answer> scripted = state_.scriptFor(text)) {
      play(*scripted, text);
      return;
    }
    if (isSessionStatement(text)) {
      done(kTokenDone, 0, 0, 0);
      finish();
      return;
    }
    if (std::optional<Text> own = transactionStatement(text)) {
      if (own->empty()) done(kTokenDone, 0, 0, 0);
      else runOnHost(*own, -1, false);
      finish();
      return;
    }
    runOnHost(text, -1, true);
    finish();
  }

  void play(const Answer& answer, const Text& text) {
    for (const AnswerStep& s : answer.steps()) {
      switch (s.kind) {
        case AnswerStep::Kind::Rows: {
          std::vector<WireColumn> columns;
          for (const CannedColumn& c : s.columns) columns.push_back(wireColumn(c.name, c.type, version_));
          // Must come before the metadata is written, since that tells the client whether the
          // column is nvarchar(max).
          markLongText(columns, s.rows);
          writeResult(columns, s.rows, -1, kTokenDone, kCmdSelect);
          break;
        }
        case AnswerStep::Kind::Count:
          done(kTokenDone, kDoneCount, kCmdInsert, static_cast<std::uint64_t>(s.count));
          break;
        case AnswerStep::Kind::Message:
          sendError(s.number, s.severity, s.text, s.procedure, s.state);
          // Only errors get a DONE of their own. An info message stays in the buffer ahead of
          // whatever the next step or finish() writes.
          if (s.severity > 10) done(kTokenDone, kDoneError, 0, 0);
          break;
        case AnswerStep::Kind::Host:
          // Runs the client's own batch, so scripted steps can surround a real result. It is never
          // treated as a procedure call and ends in a plain DONE.
          runOnHost(text, s.dropAfterRows, false);
          break;
        case AnswerStep::Kind::Drop:
          flush();
          throw SessionEnded{};
        case AnswerStep::Kind::Stall: {
          // Lets the client receive the earlier steps before the silence begins, so a test can
          // stall in the middle of an answer.
          if (out_.size() > 0) flushKeepingMore();
          Pause p = pause(s.seconds, true);
          // The acknowledgement already completes the answer, so the remaining steps and finish()
          // are skipped.
          if (p == Pause::Attention) return acknowledgeAttention();
          if (p != Pause::Elapsed) throw SessionEnded{};
          break;
        }
      }
    }
    finish();
  }

  // Sends what is ready as packets of a message that goes on.
  void flushKeepingMore() {
    const auto& data = out_.data();
    sendPackets(data, false);
    out_ = Bytes();
    // A DONE that has left cannot be patched any more, so finish() has to write a fresh one.
    lastDone_.reset();
  }

  void sendPackets(const std::vector<std::uint8_t>& data, bool last) {
    // The agreed packet size includes the 8-byte header, so 4096 leaves 4088. An answer of 10000
    // bytes goes out as 4088, 4088 and 1824.
    const std::size_t room = packetSize_ - 8;
    std::size_t at = 0;
    // A message ends with a packet of its own even when it is empty.
    bool first = true;
    while (at < data.size() || (last && first)) {
      first = false;
      const std::size_t n = std::min(room, data.size() - at);
      const bool eom = last && at + n == data.size();
      // The length is big-endian and includes the header. The packet number is one byte and wraps
      // from 255 to 0.
      std::uint8_t header[8] = {kPacketReply, static_cast<std::uint8_t>(eom ? kStatusEom : 0),
                                static_cast<std::uint8_t>((n + 8) >> 8), static_cast<std::uint8_t>(n + 8),
                                0x00, 0x33, packetId_++, 0};
      sendAll(header, 8);
      sendAll(data.data() + at, n);
      at += n;
    }
  }

  void markLongText(std::vector<WireColumn>& columns, const std::vector<std::vector<Variant>>& rows) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (columns[c].type.wire != Wire::NVarChar && columns[c].type.wire != Wire::VarChar) continue;
      // The longest declared lengths without max are 4000 characters for nvarchar and 8000 for
      // varchar. One longer value switches the whole column, as the metadata is sent once for all
      // rows.
      const std::size_t limit = columns[c].type.wire == Wire::NVarChar ? 4000 : 8000;
      for (const auto& row : rows)
        if (c < row.size() && row[c].type() == VarType::Text && row[c].text().size() > limit) columns[c].max = true;
    }
  }

  // COLMETADATA, the rows and their DONE; with dropAfterRows >= 0 the
  // connection closes after that many rows.
  void writeResult(const std::vector<WireColumn>& columns, const std::vector<std::vector<Variant>>& rows,
                   int dropAfterRows, std::uint8_t doneToken, std::uint16_t command) {
    // Rows are encoded apart from out_, so when a value in a later row fails to convert, the
    // client gets just the error and no half-written result.
    Bytes body;
    std::size_t written = 0;
    try {
      // Before 7.2 long text would need ntext, which this server does not
      // speak; it says so rather than cut the text.
      for (const WireColumn& c : columns)
        if (c.max && tdsMinor(version_) < 2)
          throw ConversionFailure(50000, "The test server sends text over 4000 characters from TDS 7.2 on.");
      for (const auto& row : rows) {
        if (dropAfterRows >= 0 && written == static_cast<std::size_t>(dropAfterRows)) break;
        writeRow(body, columns, row, version_);
        ++written;
      }
    } catch (const ConversionFailure& f) {
      sendError(f.number, 16, fromUtf8(f.what()), {});
      done(doneToken, kDoneError, command, 0);
      return;
    }
    writeColumnMetadata(out_, columns, version_);
    out_.append(body);
    if (dropAfterRows >= 0) {
      // The rows leave without an end-of-message mark or a DONE, so the client sees a result cut
      // off in the middle.
      flushKeepingMore();
      throw SessionEnded{};
    }
    done(doneToken, kDoneCount, command, written);
  }

  static Text procedureName(const Text& text) {
    const Text t = trimmedStart(text);
    if (!startsWithIgnoreCase(t, u"Inventory.dbo.")) return {};
    // 14 is the length of "Inventory.dbo.". The name runs to the next blank or to the end of the
    // text: "Inventory.dbo.GetItems 5" gives "GetItems".
    Text rest = t.substr(14);
    return rest.substr(0, std::min(rest.find(u' '), rest.size()));
  }

  // The batch run by the procedure host. As a procedure call its result
  // ends in DONEINPROC, RETURNSTATUS and DONEPROC, as SQL Server ends the
  // answer of an EXECUTE; a plain query ends in DONE.
  void runOnHost(const Text& text, int dropAfterRows, bool asProcedure) {
    const Text procedure = procedureName(text);
    // A batch counts as a procedure call only if it starts with the Inventory.dbo. prefix; other
    // text ends in a plain DONE even when the caller asks for the procedure form.
    asProcedure = asProcedure && !procedure.empty();
    const std::uint8_t resultDone = asProcedure ? kTokenDoneInProc : kTokenDone;
    db::ResultPtr result;
    try {
      // Opened by the first batch that needs it and kept for the session, so a transaction begun
      // in one batch is still open in the next and each client has its own.
      if (!host_) host_ = db::openProvider(u"Provider=SQLite;Data Source=" + fromUtf8(state_.database.string()));
      result = host_->execute(text);
    } catch (const Error& e) {
      // A failure in the host becomes an ordinary server error and the session goes on.
      sendError(50000, 16, e.description(), procedure);
      done(asProcedure ? kTokenDoneProc : kTokenDone, kDoneError, asProcedure ? kCmdExecute : 0, 0);
      return;
    }
    if (result) {
      std::vector<WireColumn> columns;
      std::vector<std::vector<Variant>> rows(result->rowCount());
      for (std::size_t r = 0; r < result->rowCount(); ++r)
        for (std::size_t c = 0; c < result->columnCount(); ++c) rows[r].push_back(result->value(r, c));
      for (std::size_t c = 0; c < result->columnCount(); ++c) {
        // The type comes from the column's name if that is known, else from the first value that
        // is not null. A column with neither, such as one of an empty result, stays nvarchar.
        std::optional<SqlType> type = inventoryColumnType(result->columnName(c));
        if (!type) {
          type = SqlType::of(Wire::NVarChar);
          for (const auto& row : rows)
            if (!row[c].isNull()) {
              type = typeOfValue(row[c]);
              break;
            }
        }
        columns.push_back(wireColumn(result->columnName(c), *type, version_));
      }
      markLongText(columns, rows);
      writeResult(columns, rows, dropAfterRows, resultDone, kCmdSelect);
    }
    // Sent with or without a result set, since DONEPROC is what closes a procedure call. For plain
    // text writeResult() has already added the DONE, so only a missing result needs one below.
    if (asProcedure) {
      writeReturnStatus(out_, 0);
      done(kTokenDoneProc, 0, kCmdExecute, 0);
    } else if (!result) {
      done(kTokenDone, 0, kCmdExecute, 0);
    }
  }

  TdsServer::State& state_;
  int fd_;
  // Tokens written but not yet sent.
  Bytes out_;
  std::optional<std::size_t> lastDone_;  // offset of the last DONE's status
  std::uint32_t version_ = 0x74000004;
  std::uint32_t packetSize_ = 4096;
  std::uint8_t packetId_ = 1;
  Text database_;
  std::unique_ptr<db::Provider> host_;
  bool inTransaction_ = false;  // the client began one and has not ended it
};

}  // namespace

void TdsServer::State::acceptLoop() {
  while (!stopping) {
    pollfd p{listenFd, POLLIN, 0};
    // Waiting in poll() rather than in accept() lets the loop notice the stop flag when nobody
    // connects.
    if (::poll(&p, 1, kSliceMs) <= 0) continue;
    int fd = ::accept(listenFd, nullptr, nullptr);
    if (fd < 0) continue;
    // Packet headers and bodies are sent separately, and Nagle's algorithm could hold back such
    // small writes.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // The connection is counted before its thread starts, so the decrement in serve() always finds
    // it counted.
    std::lock_guard lock(mutex);
    ++connections;
    ++active;
    sessions.emplace_back([this, fd] { serve(fd); });
  }
}

void TdsServer::State::serve(int fd) {
  // An exception leaving a thread function would terminate the whole test process, so failures end
  // just this connection.
  try {
    Session(*this, fd).run();
  } catch (const SessionEnded&) {
  } catch (const std::exception&) {
  }
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
  // Lowered only after the session object is gone and the socket is closed, so a test that sees 0
  // active connections knows both have happened.
  std::lock_guard lock(mutex);
  --active;
}

// --- TdsServer ------------------------------------------------------------------

TdsServer::TdsServer(std::filesystem::path databasePath, std::uint16_t port) : state_(std::make_shared<State>()) {
  if (!std::filesystem::exists(databasePath))
    throw std::runtime_error("no database at " + databasePath.string());
  state_->database = std::move(databasePath);
  state_->listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (state_->listenFd < 0) throw std::runtime_error("cannot create a socket");
  // The sessions of a server just stopped on this port linger until their
  // clients close; without this a restarted server could not listen there.
  // Accepted sockets inherit it, so every listener sets it.
  const int reuse = 1;
  ::setsockopt(state_->listenFd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  socklen_t len = sizeof addr;
  if (::bind(state_->listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(state_->listenFd, 16) != 0 ||
      ::getsockname(state_->listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(state_->listenFd);
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  state_->port = ntohs(addr.sin_port);
  state_->acceptor = std::thread([s = state_.get()] { s->acceptLoop(); });
}

TdsServer::~TdsServer() {
  state_->stopping = true;
  // The acceptor goes first; after that no new session can be added to the list.
  state_->acceptor.join();
  std::vector<std::thread> sessions;
  {
    std::lock_guard lock(state_->mutex);
    // Taken out under the lock but joined without it: serve() needs the same mutex to lower the
    // active count, and joining while holding it would deadlock.
    sessions.swap(state_->sessions);
  }
  for (auto& t : sessions) t.join();
  ::close(state_->listenFd);
}

std::uint16_t TdsServer::port() const noexcept { return state_->port; }

Text TdsServer::odbcString(const std::string& tdsVersion) const {
  Text s = u"Driver={FreeTDS};Server=127.0.0.1;Port=" + fromUtf8(std::to_string(port())) +
           u";Database=Inventory;UID=" + Text(kUser) + u";PWD=" + Text(kPassword);
  // An empty version leaves the setting out, and the driver then uses its own default.
  if (!tdsVersion.empty()) s += u";TDS_Version=" + fromUtf8(tdsVersion);
  return s + u";ClientCharset=UTF-8";
}

void TdsServer::stallBeforePrelogin(double seconds) {
  std::lock_guard lock(state_->mutex);
  // Read once as a session starts, so it affects connections accepted later; 0 turns it off.
  state_->stallBeforePrelogin = seconds;
}

void TdsServer::stallAfterLogin(double seconds) {
  std::lock_guard lock(state_->mutex);
  state_->stallAfterLogin = seconds;
}

void TdsServer::stallInBatch(double seconds) {
  std::lock_guard lock(state_->mutex);
  // Read anew for every batch, so a change also reaches sessions that are already open.
  state_->stallInBatch = seconds;
}

void TdsServer::refuseLogin(bool refuse) {
  std::lock_guard lock(state_->mutex);
  state_->refuseLogin = refuse;
}

void TdsServer::answer(Text prefix, Answer answer, bool exact, int times) {
  std::lock_guard lock(state_->mutex);
  // Goes to the end of the list, which scriptFor() searches first. A count of 0 keeps the entry
  // for any number of batches.
  state_->scripts.push_back(Script{std::move(prefix), exact, times, std::move(answer)});
}

std::vector<Text> TdsServer::batches() const {
  // The lock is held while the list is copied, as sessions may be appending to it.
  std::lock_guard lock(state_->mutex);
  return state_->batches;
}

std::vector<LoginRecord> TdsServer::logins() const {
  std::lock_guard lock(state_->mutex);
  return state_->logins;
}

int TdsServer::attentions() const {
  std::lock_guard lock(state_->mutex);
  return state_->attentions;
}

int TdsServer::connections() const {
  std::lock_guard lock(state_->mutex);
  // Counts every accepted connection and never falls, unlike the active count.
  return state_->connections;
}

int TdsServer::activeConnections() const {
  std::lock_guard lock(state_->mutex);
  return state_->active;
}

}  // namespace quillmere::test::tds
