#include "tests/support/guarded_buffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>

namespace pelx::test {
namespace {

constexpr size_t kMinLeadingCanary = 64;

size_t page_size() {
  static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

// Canary byte for a position in the mapping. Position-dependent, so that a
// stray copy of canary bytes to another place is not mistaken for intact.
std::byte canary_byte(size_t offset) { return static_cast<std::byte>((offset * 167u + 0x5Au) & 0xFFu); }

void fill_canary(std::byte* map, std::byte* first, std::byte* last) {
  for (std::byte* p = first; p != last; ++p) *p = canary_byte(static_cast<size_t>(p - map));
}

bool check_canary(const std::byte* map, const std::byte* first, const std::byte* last) {
  for (const std::byte* p = first; p != last; ++p)
    if (*p != canary_byte(static_cast<size_t>(p - map))) return false;
  return true;
}

}  // namespace

GuardedBytes::GuardedBytes(size_t size_bytes, size_t alignment) {
  if (alignment == 0 || (alignment & (alignment - 1)) != 0)
    throw std::invalid_argument("GuardedBytes: alignment must be a power of two");
  const size_t page = page_size();
  // Room for the leading canary, the worst-case alignment gap and the data,
  // rounded up to whole pages, with one guard page on each side.
  const size_t need = kMinLeadingCanary + (alignment - 1) + size_bytes;
  if (need < size_bytes || need > (static_cast<size_t>(-1) >> 2)) throw std::bad_alloc();
  const size_t body_size = (need + page - 1) / page * page;
  const size_t map_size = body_size + 2 * page;

  void* m = mmap(nullptr, map_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) throw std::bad_alloc();
  auto* map = static_cast<std::byte*>(m);
  std::byte* guard = map + page + body_size;
  if (mprotect(map, page, PROT_NONE) != 0 || mprotect(guard, page, PROT_NONE) != 0) {
    munmap(m, map_size);
    throw std::bad_alloc();
  }
  // Start the data as late as the alignment allows.
  const auto end_addr = reinterpret_cast<uintptr_t>(guard);
  const uintptr_t start_addr = (end_addr - size_bytes) & ~(static_cast<uintptr_t>(alignment) - 1);

  map_ = map;
  map_size_ = map_size;
  body_ = map + page;
  guard_ = guard;
  data_ = map + (start_addr - reinterpret_cast<uintptr_t>(map));
  size_ = size_bytes;
  fill_canary(map_, body_, data_);
  fill_canary(map_, data_ + size_, guard_);
}

GuardedBytes::~GuardedBytes() {
  if (map_ != nullptr) munmap(map_, map_size_);
}

GuardedBytes::GuardedBytes(GuardedBytes&& other) noexcept { swap(other); }

GuardedBytes& GuardedBytes::operator=(GuardedBytes&& other) noexcept {
  GuardedBytes taken(std::move(other));
  swap(taken);
  return *this;  // the previous mapping, now in `taken`, is released here
}

void GuardedBytes::swap(GuardedBytes& other) noexcept {
  std::swap(map_, other.map_);
  std::swap(map_size_, other.map_size_);
  std::swap(body_, other.body_);
  std::swap(guard_, other.guard_);
  std::swap(data_, other.data_);
  std::swap(size_, other.size_);
}

size_t GuardedBytes::leading_canary_bytes() const { return static_cast<size_t>(data_ - body_); }

size_t GuardedBytes::tail_canary_bytes() const {
  return map_ == nullptr ? 0 : static_cast<size_t>(guard_ - (data_ + size_));
}

bool GuardedBytes::canaries_intact() const {
  if (map_ == nullptr) return true;
  return check_canary(map_, body_, data_) && check_canary(map_, data_ + size_, guard_);
}

}  // namespace pelx::test
