// RealFft: the forward discrete Fourier transform of real data of power-of-two length N.
//
// Output layout of f (N values, no scaling), with X[k] = sum over n of x[n] e^(+2 pi i k n / N):
//   f[k]       = Re X[k] = sum x[n] cos(2 pi k n / N)   for k = 0 .. N/2
//   f[N/2 + k] = Im X[k] = sum x[n] sin(2 pi k n / N)   for k = 1 .. N/2 - 1
// (the imaginary parts are those of the e^(-2 pi i k n / N) convention negated).
//
// Radix-2 levels on real data: levels 0 and 1 merged into one pass that reads x through the
// bit-reversal table, level 2 specialised (its twiddles are 0, pi/4 and pi/2), then one pass per
// further level p = 3 .. b-1 (N = 2^b). Each level combines pairs of transforms of size m = 2^p
// into transforms of size 2m; the passes alternate between f and the work buffer so that the last
// one writes f. Twiddles come from a cosine table for levels up to TRIGO_BD_LIMIT and from one
// recursive oscillator per level beyond it, so that no sine or cosine is evaluated during a
// transform, and a transform allocates nothing.
//
// The cancel flag, when given, is tested between levels (never before the first pass): a set flag
// ends the transform early, f is then incomplete and forward() returns false.
//
// Not thread-safe: the work buffer is shared by the calls on one object.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "app/Library/RealFft/DynArray.h"

namespace rfft {

inline constexpr int MAX_BIT_DEPTH = 30;
// Levels up to this one take their twiddles from the cosine table, later levels from oscillators.
inline constexpr int TRIGO_BD_LIMIT = 12;

// The cancel flag: written by another thread, read between levels.
using CancelFlag = std::atomic<bool>;

// A power of two, above zero.
constexpr bool RealFft_is_pow2(long x) { return x > 0 && (x & (x - 1)) == 0; }

// A complex rotator: the position turns by the step at each advance.
template <class T>
class Oscillator {
public:
  void clear_buffers() {
    _pos_cos = 1;
    _pos_sin = 0;
  }
  void set_step(double angle) {
    _step_cos = static_cast<T>(std::cos(angle));
    _step_sin = static_cast<T>(std::sin(angle));
  }
  void step() {
    const T old_cos = _pos_cos;
    const T old_sin = _pos_sin;
    _pos_cos = old_cos * _step_cos - old_sin * _step_sin;
    _pos_sin = old_cos * _step_sin + old_sin * _step_cos;
  }
  T get_cos() const { return _pos_cos; }
  T get_sin() const { return _pos_sin; }

private:
  T _pos_cos = 1;
  T _pos_sin = 0;
  T _step_cos = 1;
  T _step_sin = 0;
};

template <class T>
class RealFft {
public:
  // length: a power of two from 1 to 2^MAX_BIT_DEPTH (fatal assertion otherwise). cancel may be
  // null; it must outlive the object.
  explicit RealFft(long length, const CancelFlag* cancel = nullptr);
  virtual ~RealFft() = default;
  RealFft(const RealFft&) = delete;
  RealFft& operator=(const RealFft&) = delete;

  long get_length() const { return _length; }

  // Transforms x (N values, unchanged) into f (N values). f and x must be valid, distinct and
  // not the work buffer (fatal assertion otherwise). Returns false when the cancel flag ended the
  // transform: f is then incomplete and must not be used.
  bool forward(T* f, const T* x);

  const T* use_buffer() const { return _buffer.data(); }

private:
  void init_br_lut();
  void init_trigo_lut();
  void init_trigo_osc();

  bool cancelled() const { return _cancel != nullptr && _cancel->load(std::memory_order_relaxed); }

  // Levels 0 and 1 from x through the bit-reversal table into d.
  void pass_first(T* d, const T* x) const;
  // Level 2.
  static void pass_third(T* d, const T* s, long n);
  // Level p (3 <= p < _nbr_bits): d from s.
  void pass_level(T* d, const T* s, int pass);
  // Pairs of transforms of size m in s into transforms of size 2m in d, with the twiddles
  // cos_of(i), sin_of(i) = cos, sin of (i pi / m).
  template <class Cos, class Sin>
  static void combine(T* d, const T* s, long n, long m, Cos cos_of, Sin sin_of);

  const T* cos_table(int pass) const { return _trigo_lut.data() + ((1L << (pass - 1)) - 4); }

  long _length;
  int _nbr_bits;
  DynArray<std::int32_t> _br_lut;
  DynArray<T> _trigo_lut;
  DynArray<T> _buffer;
  DynArray<Oscillator<T>> _trigo_osc;
  // The positions of one oscillator over one block, kept while its level runs, so that levels of
  // several blocks step the oscillator once per position instead of once per block.
  DynArray<T> _osc_cos;
  DynArray<T> _osc_sin;
  const CancelFlag* _cancel;
};

// ---------------------------------------------------------------------------------------------

template <class T>
RealFft<T>::RealFft(long length, const CancelFlag* cancel) : _length(length), _nbr_bits(0), _cancel(cancel) {
  RFFT_ASSERT(RealFft_is_pow2(length));
  while ((1L << _nbr_bits) < length && _nbr_bits <= MAX_BIT_DEPTH) ++_nbr_bits;
  RFFT_ASSERT(_nbr_bits <= MAX_BIT_DEPTH);
  init_br_lut();
  init_trigo_lut();
  init_trigo_osc();
  _buffer.resize(_length);
}

template <class T>
void RealFft<T>::init_br_lut() {
  _br_lut.resize(_length);
  std::int32_t* const br = _br_lut.data();
  br[0] = 0;
  std::int32_t index = 0;
  for (long i = 1; i < _length; ++i) {
    // The previous index, incremented from its top bit down.
    std::int32_t bit = static_cast<std::int32_t>(_length >> 1);
    while (((index ^= bit) & bit) == 0) bit >>= 1;
    br[i] = index;
  }
}

template <class T>
void RealFft<T>::init_trigo_lut() {
  if (_nbr_bits <= 3) return;
  _trigo_lut.resize((1L << (_nbr_bits - 1)) - 4);
  for (int level = 3; level < _nbr_bits; ++level) {
    const long level_len = 1L << (level - 1);
    T* const table = _trigo_lut.data() + (level_len - 4);
    const double mul = std::numbers::pi / static_cast<double>(level_len << 1);
    for (long i = 0; i < level_len; ++i) table[i] = static_cast<T>(std::cos(static_cast<double>(i) * mul));
  }
}

template <class T>
void RealFft<T>::init_trigo_osc() {
  const int nbr_osc = _nbr_bits - TRIGO_BD_LIMIT;
  if (nbr_osc <= 0) return;
  _trigo_osc.resize(nbr_osc);
  for (int osc = 0; osc < nbr_osc; ++osc) {
    const long len = 1L << (TRIGO_BD_LIMIT + osc);
    _trigo_osc[osc].set_step((0.5 * std::numbers::pi) / static_cast<double>(len));
  }
  // The largest oscillator level is _nbr_bits - 1, whose blocks have 2^(_nbr_bits - 2) positions.
  _osc_cos.resize(1L << (_nbr_bits - 2));
  _osc_sin.resize(1L << (_nbr_bits - 2));
}

template <class T>
bool RealFft<T>::forward(T* f, const T* x) {
  RFFT_ASSERT(f != 0);
  RFFT_ASSERT(x != 0);
  RFFT_ASSERT(x != f);
  RFFT_ASSERT(f != use_buffer());
  RFFT_ASSERT(x != use_buffer());

  switch (_nbr_bits) {
    case 0:
      f[0] = x[0];
      return true;
    case 1:
      f[0] = x[0] + x[1];
      f[1] = x[0] - x[1];
      return true;
    case 2: {
      f[1] = x[0] - x[2];
      f[3] = x[1] - x[3];
      const T s0 = x[0] + x[2];
      const T s2 = x[1] + x[3];
      f[0] = s0 + s2;
      f[2] = s0 - s2;
      return true;
    }
    default:
      break;
  }

  // b - 1 passes in all: the first writes f when b is even, so that the last one writes f.
  T* src = _buffer.data();
  T* dst = f;
  if ((_nbr_bits & 1) != 0) std::swap(src, dst);

  pass_first(dst, x);
  if (cancelled()) return false;
  std::swap(src, dst);

  pass_third(dst, src, _length);
  if (cancelled()) return false;
  std::swap(src, dst);

  for (int pass = 3; pass < _nbr_bits; ++pass) {
    pass_level(dst, src, pass);
    if (cancelled()) return false;
    std::swap(src, dst);
  }
  return true;
}

template <class T>
void RealFft<T>::pass_first(T* __restrict d, const T* __restrict x) const {
  const long n = _length;
  const std::int32_t* __restrict br = _br_lut.data();
  for (long i = 0; i < n; i += 4) {
    const T r0 = x[br[i]];
    const T r1 = x[br[i + 1]];
    const T r2 = x[br[i + 2]];
    const T r3 = x[br[i + 3]];
    d[i + 1] = r0 - r1;
    d[i + 3] = r2 - r3;
    const T s0 = r0 + r1;
    const T s2 = r2 + r3;
    d[i] = s0 + s2;
    d[i + 2] = s0 - s2;
  }
}

template <class T>
void RealFft<T>::pass_third(T* __restrict d, const T* __restrict s, long n) {
  const T sqrt2_2 = static_cast<T>(std::numbers::sqrt2 * 0.5);
  for (long i = 0; i < n; i += 8) {
    d[i] = s[i] + s[i + 4];
    d[i + 4] = s[i] - s[i + 4];
    d[i + 2] = s[i + 2];
    d[i + 6] = s[i + 6];
    T v = (s[i + 5] - s[i + 7]) * sqrt2_2;
    d[i + 1] = s[i + 1] + v;
    d[i + 3] = s[i + 1] - v;
    v = (s[i + 5] + s[i + 7]) * sqrt2_2;
    d[i + 5] = v + s[i + 3];
    d[i + 7] = v - s[i + 3];
  }
}

template <class T>
void RealFft<T>::pass_level(T* d, const T* s, int pass) {
  const long m = 1L << pass;
  const long h = m >> 1;
  if (pass <= TRIGO_BD_LIMIT) {
    // sin(i pi / m) = cos((h - i) pi / m): the sines are the level's cosines read backwards.
    const T* const table = cos_table(pass);
    combine(d, s, _length, m, [table, h](long i) { return table[i]; }, [table, h](long i) { return table[h - i]; });
    return;
  }
  Oscillator<T>& osc = _trigo_osc[pass - (TRIGO_BD_LIMIT + 1)];
  T* const __restrict oc = _osc_cos.data();
  T* const __restrict os = _osc_sin.data();
  osc.clear_buffers();
  for (long i = 1; i < h; ++i) {
    osc.step();
    oc[i] = osc.get_cos();
    os[i] = osc.get_sin();
  }
  const T* const c = oc;
  const T* const sn = os;
  combine(d, s, _length, m, [c](long i) { return c[i]; }, [sn](long i) { return sn[i]; });
}

template <class T>
template <class Cos, class Sin>
void RealFft<T>::combine(T* __restrict d, const T* __restrict s, long n, long m, Cos cos_of, Sin sin_of) {
  const long h = m >> 1;
  for (long j = 0; j < n; j += m << 1) {
    const T* const sa = s + j;
    const T* const sb = sa + m;
    T* const dd = d + j;
    T* const de = dd + m;
    dd[0] = sa[0] + sb[0];
    de[0] = sa[0] - sb[0];
    dd[h] = sa[h];
    de[h] = sb[h];
    for (long i = 1; i < h; ++i) {
      const T c = cos_of(i);
      const T sn = sin_of(i);
      const T b0 = sb[i];
      const T b1 = sb[h + i];
      const T a0 = sa[i];
      const T a1 = sa[h + i];
      const T v = b0 * c - b1 * sn;
      dd[i] = a0 + v;
      dd[m - i] = a0 - v;
      const T w = b0 * sn + b1 * c;
      de[i] = w + a1;
      de[m - i] = w - a1;
    }
  }
}

extern template class RealFft<double>;

}  // namespace rfft
