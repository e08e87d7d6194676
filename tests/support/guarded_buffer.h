// Buffers that catch out-of-bounds accesses of the code under test.
//
// GuardedBuffer<T> holds `count` elements in their own anonymous mapping:
//
//   [guard page][leading canary][data ........][tail canary][guard page]
//
// The data end as close to the trailing guard page as the requested alignment
// of the first element allows: the tail canary is shorter than `alignment`
// bytes, and empty when count * sizeof(T) is a multiple of it. Passing
// alignment = alignof(T) puts the last element right against the guard page.
// The guard pages are PROT_NONE, so reading or writing past them kills the
// process with SIGSEGV at the faulting instruction; the canaries (at least
// 64 bytes before the data, plus the tail gap) hold a fixed byte pattern that
// canaries_intact() verifies, catching small overruns that stay inside the
// mapping. The data start zero-filled.
//
// Linux/POSIX only (mmap, mprotect). Buffers are movable, not copyable.
#pragma once

#include <cstddef>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace pelx::test {

// Untyped storage behind GuardedBuffer.
class GuardedBytes {
 public:
  GuardedBytes() = default;
  // `alignment` must be a power of two. Throws std::invalid_argument for a
  // bad alignment and std::bad_alloc when the mapping fails.
  GuardedBytes(size_t size_bytes, size_t alignment);
  ~GuardedBytes();
  GuardedBytes(GuardedBytes&& other) noexcept;
  GuardedBytes& operator=(GuardedBytes&& other) noexcept;
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;

  std::byte* data() const { return data_; }
  size_t size_bytes() const { return size_; }
  size_t leading_canary_bytes() const;
  size_t tail_canary_bytes() const;  // < alignment
  // True when every canary byte still holds its pattern (also true for an
  // empty or moved-from buffer).
  bool canaries_intact() const;

 private:
  void swap(GuardedBytes& other) noexcept;

  std::byte* map_ = nullptr;  // whole mapping, guard pages included
  size_t map_size_ = 0;
  std::byte* body_ = nullptr;   // first byte after the leading guard page
  std::byte* guard_ = nullptr;  // first byte of the trailing guard page
  std::byte* data_ = nullptr;
  size_t size_ = 0;
};

template <class T>
class GuardedBuffer {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                "GuardedBuffer holds plain numeric data only");

 public:
  GuardedBuffer() = default;
  explicit GuardedBuffer(size_t count, size_t alignment = 64)
      : bytes_(checked_bytes(count, alignment), alignment), count_(count) {}
  GuardedBuffer(GuardedBuffer&& other) noexcept
      : bytes_(std::move(other.bytes_)), count_(std::exchange(other.count_, 0)) {}
  GuardedBuffer& operator=(GuardedBuffer&& other) noexcept {
    bytes_ = std::move(other.bytes_);
    count_ = std::exchange(other.count_, 0);
    return *this;
  }

  T* data() { return reinterpret_cast<T*>(bytes_.data()); }
  const T* data() const { return reinterpret_cast<const T*>(bytes_.data()); }
  size_t size() const { return count_; }
  T& operator[](size_t i) { return data()[i]; }
  const T& operator[](size_t i) const { return data()[i]; }
  T* begin() { return data(); }
  T* end() { return data() + count_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + count_; }
  std::span<T> span() { return {data(), count_}; }
  std::span<const T> span() const { return {data(), count_}; }

  bool canaries_intact() const { return bytes_.canaries_intact(); }
  size_t leading_canary_bytes() const { return bytes_.leading_canary_bytes(); }
  size_t tail_canary_bytes() const { return bytes_.tail_canary_bytes(); }

 private:
  static size_t checked_bytes(size_t count, size_t alignment) {
    if (alignment < alignof(T))
      throw std::invalid_argument("GuardedBuffer: alignment below the element's alignment");
    if (count > static_cast<size_t>(-1) / sizeof(T))
      throw std::invalid_argument("GuardedBuffer: size overflow");
    return count * sizeof(T);
  }

  GuardedBytes bytes_;
  size_t count_ = 0;
};

}  // namespace pelx::test
