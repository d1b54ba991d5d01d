// TSet: a small set of enumeration values (at most 64), the value type of flag properties
// such as ComponentState or ComponentStyle.
#pragma once

#include <cstdint>
#include <initializer_list>

template <class E>
class TSet {
public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> values) {
    for (E e : values) bits_ |= bit(e);
  }

  constexpr bool Contains(E e) const { return (bits_ & bit(e)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr TSet& operator<<(E e) { bits_ |= bit(e); return *this; }
  constexpr TSet& operator>>(E e) { bits_ &= ~bit(e); return *this; }
  constexpr TSet& Include(E e) { return *this << e; }
  constexpr TSet& Exclude(E e) { return *this >> e; }

  constexpr TSet operator+(TSet o) const { return FromBits(bits_ | o.bits_); }  // union
  constexpr TSet operator-(TSet o) const { return FromBits(bits_ & ~o.bits_); } // difference
  constexpr TSet operator*(TSet o) const { return FromBits(bits_ & o.bits_); }  // intersection
  constexpr bool operator==(const TSet&) const = default;

  // The raw bit mask: bit n stands for the enumeration value n.
  constexpr std::uint64_t Bits() const { return bits_; }
  static constexpr TSet FromBits(std::uint64_t bits) {
    TSet s;
    s.bits_ = bits;
    return s;
  }

private:
  static constexpr std::uint64_t bit(E e) { return std::uint64_t{1} << static_cast<unsigned>(e); }
  std::uint64_t bits_ = 0;
};
