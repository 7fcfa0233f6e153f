#include "quillmere/Object.h"

namespace quillmere {

namespace {
std::atomic<long> g_liveObjects{0};
}

Object::Object() noexcept { g_liveObjects.fetch_add(1, std::memory_order_relaxed); }
Object::~Object() { g_liveObjects.fetch_sub(1, std::memory_order_relaxed); }
long Object::liveObjects() noexcept { return g_liveObjects.load(std::memory_order_relaxed); }

}  // namespace quillmere
