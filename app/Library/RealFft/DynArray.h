// DynArray: an owned array of T with its length, indexed with checks in debug builds.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace rfft {

// A failed check of the transform's arguments or of an index: a programming error. Reports the
// expression, the source name and the line on the standard error stream, then aborts.
[[noreturn]] void AssertionFailed(const char* expression, const char* file, int line);

}  // namespace rfft

#define RFFT_ASSERT(expression) \
  ((expression) ? static_cast<void>(0) : ::rfft::AssertionFailed(#expression, __FILE__, __LINE__))

// Index checks cost a compare per access: debug builds only.
#ifdef NDEBUG
#define RFFT_INDEX_ASSERT(expression) static_cast<void>(0)
#else
#define RFFT_INDEX_ASSERT(expression) RFFT_ASSERT(expression)
#endif

namespace rfft {

template <class T>
class DynArray {
  static_assert(std::is_trivially_destructible_v<T>, "DynArray holds numbers and small records");

public:
  DynArray() = default;
  explicit DynArray(long size) { resize(size); }
  ~DynArray() { release(_data_ptr); }
  DynArray(const DynArray&) = delete;
  DynArray& operator=(const DynArray&) = delete;
  DynArray(DynArray&& other) noexcept
      : _data_ptr(std::exchange(other._data_ptr, nullptr)), _len(std::exchange(other._len, 0)) {}
  DynArray& operator=(DynArray&& other) noexcept {
    std::swap(_data_ptr, other._data_ptr);
    std::swap(_len, other._len);
    return *this;
  }

  long size() const { return _len; }

  // New storage of `size` value-initialised elements; the old storage is freed after the new one
  // is allocated, so a failed allocation (std::bad_alloc) leaves the array as it was.
  void resize(long size) {
    RFFT_ASSERT(size >= 0);
    T* const p = allocate(size);
    release(_data_ptr);
    _data_ptr = p;
    _len = size;
  }

  T& operator[](long pos) {
    RFFT_INDEX_ASSERT(pos >= 0);
    RFFT_INDEX_ASSERT(pos < _len);
    return _data_ptr[pos];
  }
  const T& operator[](long pos) const {
    RFFT_INDEX_ASSERT(pos >= 0);
    RFFT_INDEX_ASSERT(pos < _len);
    return _data_ptr[pos];
  }

  T* data() { return _data_ptr; }
  const T* data() const { return _data_ptr; }

private:
  // Cache-line aligned, so that the transform's loops start on a line.
  static constexpr std::align_val_t kAlignment{64};

  static T* allocate(long size) {
    if (size == 0) return nullptr;
    void* raw = ::operator new[](static_cast<std::size_t>(size) * sizeof(T), kAlignment);
    T* p = static_cast<T*>(raw);
    for (long i = 0; i < size; ++i) ::new (static_cast<void*>(p + i)) T();
    return p;
  }
  static void release(T* p) {
    // The elements are trivially destructible (numbers and oscillators).
    if (p != nullptr) ::operator delete[](p, kAlignment);
  }

  T* _data_ptr = nullptr;
  long _len = 0;
};

}  // namespace rfft
