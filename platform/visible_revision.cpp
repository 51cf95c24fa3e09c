#include "platform/visible_revision.hpp"

#include <atomic>

namespace cruscotto {

namespace {
// Relaxed: a reader only asks whether the count moved, never what else it orders.
std::atomic<std::uint64_t> revision{1};
}  // namespace

std::uint64_t visibleRevision() { return revision.load(std::memory_order_relaxed); }

void noteVisibleChange() { revision.fetch_add(1, std::memory_order_relaxed); }

}  // namespace cruscotto
