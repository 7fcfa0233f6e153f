// The small services every consumer of a ClassInfo needs: finding a member
// by name or DISPID, the slot a request takes, the ProgID, and GUID text.
#include "automation/ClassInfo.h"

#include <array>

#include "automation/Registry.h"

namespace quillmere::automation {

Variant DefaultValue::toVariant() const {
  switch (type) {
    case ValueType::Text: return Variant(Text(text));
    case ValueType::Int16: return Variant(static_cast<std::int16_t>(number));
    case ValueType::Bool: return Variant(number != 0);
    default: return Variant::missing();
  }
}

const Slot* Member::slotFor(InvokeKind request) const noexcept {
  static constexpr std::array kPreference = {InvokeKind::Method, InvokeKind::PropertyGet,
                                             InvokeKind::PropertyLet, InvokeKind::PropertySet};
  for (InvokeKind kind : kPreference) {
    if (!includes(request, kind)) continue;
    for (const Slot& s : slotsInOrder())
      if (s.kind == kind) return &s;
  }
  return nullptr;
}

std::size_t ClassInfo::slotCount() const noexcept {
  std::size_t n = 0;
  for (const Member& m : members) n += m.slotCount;
  return n;
}

Text progIdOf(const ClassInfo& info) { return Text(kLibrary.name) + u"." + info.name; }

const Member* findMember(const ClassInfo& info, TextView name) noexcept {
  for (const Member& m : info.members)
    if (equalsIgnoreCase(m.name, name)) return &m;
  return nullptr;
}

const Member* findMember(const ClassInfo& info, DispId id) noexcept {
  // A client invokes the same member again and again (a script's loop, a
  // property read per row), so the last member found on this thread is
  // tried first; it still has to be a row of this table with this DISPID.
  thread_local const ClassInfo* lastInfo = nullptr;
  thread_local const Member* lastMember = nullptr;
  const Member* const first = info.members.data();
  if (lastInfo == &info && lastMember >= first && lastMember < first + info.members.size() &&
      lastMember->dispid == id) {
    return lastMember;
  }
  for (const Member& m : info.members) {
    if (m.dispid == id) {
      lastInfo = &info;
      lastMember = &m;
      return &m;
    }
  }
  return nullptr;
}

std::optional<Guid> parseGuid(TextView t) {
  if (t.size() == 38 && t.front() == u'{' && t.back() == u'}') t = t.substr(1, 36);
  if (t.size() != 36 || t[8] != u'-' || t[13] != u'-' || t[18] != u'-' || t[23] != u'-')
    return std::nullopt;
  auto digit = [](char16_t c) -> int {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
  };
  std::array<std::uint8_t, 16> bytes{};
  std::size_t nibbles = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) continue;
    int d = digit(t[i]);
    if (d < 0) return std::nullopt;
    bytes[nibbles / 2] = static_cast<std::uint8_t>(bytes[nibbles / 2] * 16 + d);
    ++nibbles;
  }
  Guid g;
  g.data1 = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
            (std::uint32_t{bytes[2]} << 8) | bytes[3];
  g.data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
  g.data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i) g.data4[i] = bytes[8 + i];
  return g;
}

Text guidToText(const Guid& g) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  Text out = u"{";
  auto put = [&](std::uint32_t v, int digits) {
    for (int i = digits - 1; i >= 0; --i) out += kHex[(v >> (4 * i)) & 0xF];
  };
  put(g.data1, 8);
  out += u'-';
  put(g.data2, 4);
  out += u'-';
  put(g.data3, 4);
  out += u'-';
  put(g.data4[0], 2);
  put(g.data4[1], 2);
  out += u'-';
  for (int i = 2; i < 8; ++i) put(g.data4[i], 2);
  out += u'}';
  return out;
}

}  // namespace quillmere::automation
