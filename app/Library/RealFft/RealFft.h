// RealFft: the forward discrete Fourier transform of real data of power-of-two length N.
//
// Output layout of f (N values, no scaling), with X[k] = sum over n of x[n] e^(+2 pi i k n / N):
//   f[k]       = Re X[k] = sum x[n] cos(2 pi k n / N)   for k = 0 .. N/2
//   f[N/2 + k] = Im X[k] = sum x[n] sin(2 pi k n / N)   for k = 1 .. N/2 - 1
// (the imaginary parts are those of the e^(-2 pi i k n / N) convention negated).
//
// Radix-2 levels on real data: levels 0 and 1 merged, reading x through the bit-reversal table,
// level 2 specialised (its twiddles are 0, pi/4 and pi/2), then the further levels p = 3 .. b-1
// (N = 2^b). Each level combines pairs of transforms of size m = 2^p into transforms of size 2m.
// The first levels run chunk by chunk in the processor's first-level cache and write f, the later
// ones two per pass over f, in place. Twiddles come from a cosine table for levels up to
// TRIGO_BD_LIMIT and from one recursive oscillator per level beyond it, so that no sine or cosine
// is evaluated during a transform, and a transform allocates nothing.
//
// The cancel flag, when given, is tested at the start (a flag already set stops the transform
// after levels 0 and 1), after the first levels and after every later pass (the passes that run
// block by block, see SWEEP_BITS, after all of them); a set flag ends the transform early, f is
// then incomplete and forward() returns false. A flag changes neither the passes nor their
// results, so that a transform that can be stopped is as fast as one that cannot: a two-level
// pass over an array larger than the caches takes little longer than a pass for one level, and
// the longest wait for a stop, the first levels, is the same as with one level per pass.
//
// Not thread-safe: the work buffer is shared by the calls on one object.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <utility>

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
  T get_step_cos() const { return _step_cos; }
  T get_step_sin() const { return _step_sin; }

private:
  T _pos_cos = 1;
  T _pos_sin = 0;
  T _step_cos = 1;
  T _step_sin = 0;
};


// The hot loops are built twice where the compiler can choose at run time (GCC on x86-64 Linux):
// for AVX2 and for the baseline processor. Both do the same operations in the same order (AVX2
// brings no fused multiply-add), so their results are identical. Not under the thread sanitizer:
// the run-time choice is made while the program loads, before the sanitizer's own start, and its
// instrumented code would crash there.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__) && \
    !defined(__SANITIZE_THREAD__)
#define RFFT_HOT __attribute__((target_clones("avx2", "default")))
#else
#define RFFT_HOT
#endif

#if defined(__GNUC__)
#define RFFT_INLINE inline __attribute__((always_inline))
#else
#define RFFT_INLINE inline
#endif

// The vector values of the lanes are passed between inline helpers only: their calling convention
// on processors without AVX does not matter.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace detail {

// The positions of the oscillators of a range of levels, one block each (position i of level p is
// the level's oscillator, reset, stepped i times). The positions of level p follow those of level
// p - 1.
template <class T>
struct OscillatorRun {
  T pos_cos, pos_sin, step_cos, step_sin;  // the current level's oscillator, as Oscillator holds it
  const Oscillator<T>* oscillators;        // of the levels from `level` on
  T* cosines;                        // positions of the current level
  T* sines;
  long k;      // next position
  long count;  // positions of the current level
  int level;
  int last;  // one past the last level

  // Starts with level `first`, whose blocks have `count` positions.
  OscillatorRun(const Oscillator<T>* oscs, T* cos_out, T* sin_out, long first_count, int first, int end)
      : pos_cos(1), pos_sin(0), step_cos(1), step_sin(0), oscillators(oscs), cosines(cos_out), sines(sin_out), k(1),
        count(first_count), level(first), last(end) {
    if (level < last) start_level();
  }
  // Completes the levels up to `through`.
  void finish_through(int through) {
    while (level <= through && level < last) step();
  }

private:
  // Oscillator::step, on scalars that stay in registers.
  RFFT_INLINE void step() {
    const T old_cos = pos_cos;
    const T old_sin = pos_sin;
    pos_cos = old_cos * step_cos - old_sin * step_sin;
    pos_sin = old_cos * step_sin + old_sin * step_cos;
    cosines[k] = pos_cos;
    sines[k] = pos_sin;
    if (++k == count) next_level();
  }
  RFFT_INLINE void start_level() {
    Oscillator<T> osc = *oscillators;
    osc.clear_buffers();
    pos_cos = osc.get_cos();
    pos_sin = osc.get_sin();
    step_cos = osc.get_step_cos();
    step_sin = osc.get_step_sin();
    cosines[0] = pos_cos;
    sines[0] = pos_sin;
    k = 1;
  }
  RFFT_INLINE void next_level() {
    ++level;
    if (level >= last) return;
    ++oscillators;
    cosines += count;
    sines += count;
    count <<= 1;
    start_level();
  }
};

// The passes of the transform. Every routine does the operations of the levels it covers, value
// for value; they differ only in the order in which values are visited and where intermediate
// values are kept.
//
// The first levels run on LANES chunks at once, interleaved: value t of lane l at t * LANES + l, so
// that the same operation on the lanes is one vector operation whatever the level's block size.
template <class T>
struct Passes {
  static constexpr long LANES = 4;

  // Levels 0 and 1: d[i .. i+3] from x[br[i]], x[br[i+1]], x[br[i+2]], x[br[i+3]], i = 0, 4, ...
  static void first(T* __restrict d, const T* __restrict x, const std::int32_t* __restrict br, long n) {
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

  // LANES values, one per lane, as one vector value (the compiler's vector extension: plain
  // arithmetic, lowered to the processor's vector instructions or to pairs of them).
  typedef T Lanes __attribute__((vector_size(sizeof(T) * LANES)));
  static Lanes load(const T* p) {
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }
  static void store(T* p, Lanes v) { std::memcpy(p, &v, sizeof v); }
  // The values of a and b (numbered 0 .. 7) at the given positions.
  RFFT_INLINE static Lanes shuffle(Lanes a, Lanes b, int i0, int i1, int i2, int i3) {
#if defined(__clang__)
    (void)i0, (void)i1, (void)i2, (void)i3;
    return Lanes{i0 < 4 ? a[i0] : b[i0 - 4], i1 < 4 ? a[i1] : b[i1 - 4], i2 < 4 ? a[i2] : b[i2 - 4],
                 i3 < 4 ? a[i3] : b[i3 - 4]};
#else
    typedef long long Index __attribute__((vector_size(sizeof(long long) * LANES)));
    return __builtin_shuffle(a, b, Index{i0, i1, i2, i3});
#endif
  }

  // p[-3 .. 0] in reverse order: the values at i, i+1, i+2, i+3 of an array read backwards from p.
  RFFT_INLINE static Lanes load_rev(const T* p) {
    const Lanes v = load(p - (LANES - 1));
    return shuffle(v, v, 3, 2, 1, 0);
  }
  // The lanes of v to p[0], p[-1], p[-2], p[-3]: values at i, i+1, i+2, i+3 of an array written
  // backwards from p.
  RFFT_INLINE static void store_rev(T* p, Lanes v) { store(p - (LANES - 1), shuffle(v, v, 3, 2, 1, 0)); }

  // Levels 0, 1 and 2 of a group of 8 outputs whose first input is xp[0]: in a group at t,
  // br[t + 1] = br[t] + N/2, br[t + 2] = br[t] + N/4 and br[t + 4] = br[t] + N/8 (= q). V is T
  // (one value: d[0 .. 7]) or Lanes (one value per lane: d[0 .. 8 LANES - 1], interleaved).
  template <class V>
  RFFT_INLINE static void first_three_group(T* __restrict d, const T* __restrict xp, long q) {
    constexpr long W = sizeof(V) / sizeof(T);
    auto in = [xp](long k) -> V {
      if constexpr (W == 1) return xp[k];
      else return load(xp + k);
    };
    auto out = [d](long k, V v) {
      if constexpr (W == 1) d[k] = v;
      else store(d + k * W, v);
    };
    const T sqrt2_2 = static_cast<T>(std::numbers::sqrt2 * 0.5);
    const V r0 = in(0), r1 = in(4 * q), r2 = in(2 * q), r3 = in(6 * q);
    const V r4 = in(q), r5 = in(5 * q), r6 = in(3 * q), r7 = in(7 * q);
    // Levels 0 and 1 of outputs 0 .. 3 (a) and 4 .. 7 (b).
    const V a1 = r0 - r1, a3 = r2 - r3, s0 = r0 + r1, s2 = r2 + r3;
    const V a0 = s0 + s2, a2 = s0 - s2;
    const V b1 = r4 - r5, b3 = r6 - r7, s4 = r4 + r5, s6 = r6 + r7;
    const V b0 = s4 + s6, b2 = s4 - s6;
    // Level 2.
    out(0, a0 + b0);
    out(4, a0 - b0);
    out(2, a2);
    out(6, b2);
    const V v = (b1 - b3) * sqrt2_2;
    out(1, a1 + v);
    out(3, a1 - v);
    const V w = (b1 + b3) * sqrt2_2;
    out(5, w + a3);
    out(7, w - a3);
  }

  // One block of a level: the transforms of size m = 2h at sa and sb give the transform of size 2m
  // whose first half is dd and second half de. The twiddle of i is (cosines[i], sines[i]), the cos
  // and sin of (i pi / m); sines_step is 1, or -1 for sines read backwards.
  RFFT_INLINE static void block(T* __restrict dd, T* __restrict de, const T* __restrict sa, const T* __restrict sb,
                           long h, const T* __restrict cosines, const T* __restrict sines, long sines_step) {
    const long m = h << 1;
    dd[0] = sa[0] + sb[0];
    de[0] = sa[0] - sb[0];
    dd[h] = sa[h];
    de[h] = sb[h];
    for (long i = 1; i < h; ++i) {
      const T c = cosines[i];
      const T sn = sines[i * sines_step];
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

  // The same block on interleaved lanes, with the table's twiddles.
  RFFT_INLINE static void block_lanes(T* __restrict dd, T* __restrict de, const T* __restrict sa,
                                      const T* __restrict sb, long h, const T* __restrict table) {
    const long m = h << 1;
    const long W = LANES;
    store(dd, load(sa) + load(sb));
    store(de, load(sa) - load(sb));
    store(dd + h * W, load(sa + h * W));
    store(de + h * W, load(sb + h * W));
    for (long i = 1; i < h; ++i) {
      const T c = table[i];
      const T sn = table[h - i];
      const Lanes b0 = load(sb + i * W);
      const Lanes b1 = load(sb + (h + i) * W);
      const Lanes a0 = load(sa + i * W);
      const Lanes a1 = load(sa + (h + i) * W);
      const Lanes v = b0 * c - b1 * sn;
      store(dd + i * W, a0 + v);
      store(dd + (m - i) * W, a0 - v);
      const Lanes w = b0 * sn + b1 * c;
      store(de + i * W, w + a1);
      store(de + (m - i) * W, w - a1);
    }
  }

  // Two levels p and p + 1 of one block of 4m values (m = 2h, h = 2^(p-1)) on interleaved lanes,
  // with the table's twiddles (cp of level p, cq of level p + 1): combine2's steps on lane values.
  RFFT_INLINE static void block2_lanes(T* __restrict o, const T* __restrict s, long h, const T* __restrict cp,
                                       const T* __restrict cq) {
    const long m = h << 1;
    const T* const a = s;
    const T* const b = s + m * LANES;
    const T* const a2 = s + 2 * m * LANES;
    const T* const b2 = s + 3 * m * LANES;
    auto in = [](const T* p, long k) { return load(p + k * LANES); };
    auto out = [o](long k, Lanes v) { store(o + k * LANES, v); };
    {
      // Level p at i = 0 and at h, then level p + 1 at 0, at m and at h.
      const Lanes d0 = in(a, 0) + in(b, 0), e0 = in(a, 0) - in(b, 0);
      const Lanes d1 = in(a2, 0) + in(b2, 0), e1 = in(a2, 0) - in(b2, 0);
      out(0, d0 + d1);
      out(2 * m, d0 - d1);
      out(m, e0);
      out(3 * m, e1);
      const T c = cq[h], sn = cq[m - h];
      const Lanes v = in(a2, h) * c - in(b2, h) * sn;
      out(h, in(a, h) + v);
      out(2 * m - h, in(a, h) - v);
      const Lanes w = in(a2, h) * sn + in(b2, h) * c;
      out(2 * m + h, w + in(b, h));
      out(4 * m - h, w - in(b, h));
    }
    for (long i = 1; i < h; ++i) {
      const T c = cp[i], sn = cp[h - i];
      Lanes v = in(b, i) * c - in(b, h + i) * sn;
      const Lanes d0i = in(a, i) + v, d0r = in(a, i) - v;
      Lanes w = in(b, i) * sn + in(b, h + i) * c;
      const Lanes e0i = w + in(a, h + i), e0r = w - in(a, h + i);
      v = in(b2, i) * c - in(b2, h + i) * sn;
      const Lanes d1i = in(a2, i) + v, d1r = in(a2, i) - v;
      w = in(b2, i) * sn + in(b2, h + i) * c;
      const Lanes e1i = w + in(a2, h + i), e1r = w - in(a2, h + i);
      const T c1 = cq[i], s1 = cq[m - i];
      v = d1i * c1 - e1i * s1;
      out(i, d0i + v);
      out(2 * m - i, d0i - v);
      w = d1i * s1 + e1i * c1;
      out(2 * m + i, w + e0i);
      out(4 * m - i, w - e0i);
      const T c2 = cq[m - i], s2 = cq[i];
      v = d1r * c2 - e1r * s2;
      out(m - i, d0r + v);
      out(m + i, d0r - v);
      w = d1r * s2 + e1r * c2;
      out(3 * m - i, w + e0r);
      out(3 * m + i, w - e0r);
    }
  }

  // Levels 0, 1 and 2 of 2^bits values (3 <= bits) of each of LANES chunks (to a) or 2 LANES chunks
  // (LANES of them to a, the next LANES to c, when c is given): lane l is the chunk whose output t
  // has the input x[br[t] + offset + l]. The groups of 8 outputs are visited in the order of their
  // first inputs, x[offset + r N/2^bits] for r = 0, 1, ... (br[t] is that input's index for the
  // group at t, as br is its own inverse), rather than in the order of the outputs: each load then
  // reads the line after the one the same load read in the previous group, which the processor
  // fetches ahead, where the outputs' order jumps across x. With 2 LANES chunks every line of x
  // that a group touches is read whole.
  RFFT_HOT static void first_three_levels(T* __restrict a, T* __restrict c, const T* __restrict x,
                                          const std::int32_t* __restrict br, int bits, long offset, long q) {
    const long rows = 1L << (bits - 3);
    const long row = (q << 3) >> bits;
    for (long r = 0; r < rows; ++r) {
      const long t = br[r * row];
      const T* const xp = x + (r * row + offset);
      first_three_group<Lanes>(a + t * LANES, xp, q);
      if (c != nullptr) first_three_group<Lanes>(c + t * LANES, xp + LANES, q);
    }
  }

  // Levels 3 .. bits-1 of LANES chunks of 2^bits values, interleaved in a after their first three
  // levels. table(p) is the cosine table of level p. The result, still interleaved, ends in a or b
  // (returned): work areas of LANES 2^bits values.
  template <class Table>
  RFFT_HOT static T* lane_levels(T* __restrict a, T* __restrict b, int bits, Table table) {
    const long len = 1L << bits;
    T* src = a;
    T* dst = b;
    // Two levels at a time, the last one alone when their number is odd.
    for (int pass = 3; pass < bits;) {
      const long h = 1L << (pass - 1);
      const long m = h << 1;
      if (pass + 1 < bits) {
        const T* const cp = table(pass);
        const T* const cq = table(pass + 1);
        // Levels 3 and 4 with their block size known when compiled: their loops unrolled.
        if (h == 4) {
          for (long j = 0; j < len; j += 32) block2_lanes(dst + j * LANES, src + j * LANES, 4, cp, cq);
        } else {
          for (long j = 0; j < len; j += m << 2) block2_lanes(dst + j * LANES, src + j * LANES, h, cp, cq);
        }
        pass += 2;
      } else {
        const T* const cosines = table(pass);
        for (long j = 0; j < len; j += m << 1) {
          block_lanes(dst + j * LANES, dst + (j + m) * LANES, src + j * LANES, src + (j + m) * LANES, h, cosines);
        }
        ++pass;
      }
      std::swap(src, dst);
    }
    return src;
  }

  // Lane l of the interleaved area s (len values a lane) to d[bases[l] + t].
  // Four values of the four lanes at a time: a 4 x 4 transposition in registers.
  RFFT_HOT static void scatter_lanes(T* __restrict d, const T* __restrict s, long len, const long* bases) {
    static_assert(LANES == 4);
    T* const o0 = d + bases[0];
    T* const o1 = d + bases[1];
    T* const o2 = d + bases[2];
    T* const o3 = d + bases[3];
    for (long t = 0; t < len; t += 4) {
      const Lanes v0 = load(s + t * LANES);
      const Lanes v1 = load(s + (t + 1) * LANES);
      const Lanes v2 = load(s + (t + 2) * LANES);
      const Lanes v3 = load(s + (t + 3) * LANES);
      const Lanes e01 = shuffle(v0, v1, 0, 4, 2, 6);  // v0[0] v1[0] v0[2] v1[2]
      const Lanes o01 = shuffle(v0, v1, 1, 5, 3, 7);  // v0[1] v1[1] v0[3] v1[3]
      const Lanes e23 = shuffle(v2, v3, 0, 4, 2, 6);
      const Lanes o23 = shuffle(v2, v3, 1, 5, 3, 7);
      store(o0 + t, shuffle(e01, e23, 0, 1, 4, 5));
      store(o1 + t, shuffle(o01, o23, 0, 1, 4, 5));
      store(o2 + t, shuffle(e01, e23, 2, 3, 6, 7));
      store(o3 + t, shuffle(o01, o23, 2, 3, 6, 7));
    }
  }

  // A level over len values (a multiple of 4h): d from s. Its twiddles are (cosines[i],
  // sines[SS * i]): SS = -1 for the cosine table, where the sine of i is the cosine of h - i
  // (sines = table + h), 1 for an oscillator's positions.
  template <int SS>
  RFFT_HOT static void combine(T* __restrict d, const T* __restrict s, long len, long h,
                               const T* __restrict cosines, const T* __restrict sines) {
    const long m = h << 1;
    if (h < 2 * LANES) {
      for (long j = 0; j < len; j += m << 1) block(d + j, d + j + m, s + j, s + j + m, h, cosines, sines, SS);
      return;
    }
    for (long j = 0; j < len; j += m << 1) {
      const T* const sa = s + j;
      const T* const sb = sa + m;
      T* const dd = d + j;
      T* const de = dd + m;
      dd[0] = sa[0] + sb[0];
      de[0] = sa[0] - sb[0];
      dd[h] = sa[h];
      de[h] = sb[h];
      // i = 1 .. h-1, four at a time; the last four again when h - 1 is not a multiple of four
      // (the same values, written again).
      for (long i = 1; i + LANES <= h; i += LANES) combine_lanes<SS>(h, i, dd, de, sa, sb, cosines, sines);
      combine_lanes<SS>(h, h - LANES, dd, de, sa, sb, cosines, sines);
    }
  }

  // block at i .. i+3 (1 <= i, i + 3 < h): the outputs at i and m - i of each half, the latter
  // written backwards.
  template <int SS>
  RFFT_INLINE static void combine_lanes(long h, long i, T* __restrict dd, T* __restrict de, const T* __restrict sa,
                                        const T* __restrict sb, const T* __restrict cosines,
                                        const T* __restrict sines) {
    const long m = h << 1;
    const Lanes c = load(cosines + i);
    const Lanes sn = SS < 0 ? load_rev(sines - i) : load(sines + i);
    const Lanes b0 = load(sb + i);
    const Lanes b1 = load(sb + h + i);
    const Lanes a0 = load(sa + i);
    const Lanes a1 = load(sa + h + i);
    const Lanes v = b0 * c - b1 * sn;
    store(dd + i, a0 + v);
    store_rev(dd + m - i, a0 - v);
    const Lanes w = b0 * sn + b1 * c;
    store(de + i, w + a1);
    store_rev(de + m - i, w - a1);
  }

  // Two levels p and p + 1 in one pass over len values (a multiple of 8h, h = 2^(p-1)), in place,
  // without storing the values between them. Level p at i (both halves of a block of 4m) gives
  // exactly the inputs of level p + 1 at i and at m - i. Twiddles as for combine: (cp[i],
  // sp[SP * i]) for level p, (cq[i'], sq[SQ * i']) for level p + 1.
  //
  // In place: the outputs at i are at i and h + (h - i) of each quarter of the block, its inputs
  // at i and h + i, so that i and h - i together read exactly the positions they write: no output
  // is stored before the input at its position has been read. Writing back the lines it has
  // read, a pass moves two thirds of the data that one from another array would (that one reads
  // its destination's lines before writing them), and the transform's data take a third less
  // room in the caches.
  template <int SP, int SQ>
  RFFT_HOT static void combine2(T* o, long len, long h, const T* __restrict cp, const T* __restrict sp,
                                const T* __restrict cq, const T* __restrict sq) {
    const long m = h << 1;
    for (long j = 0; j < len; j += m << 2) {
      T* const q = o + j;
      {
        // Level p at i = 0 and at h, then level p + 1 at 0, at m and at h.
        const T a0 = q[0], b0 = q[m], a20 = q[2 * m], b20 = q[3 * m];
        const T ah = q[h], bh = q[m + h], a2h = q[2 * m + h], b2h = q[3 * m + h];
        const T d0 = a0 + b0, e0 = a0 - b0;
        const T d1 = a20 + b20, e1 = a20 - b20;
        q[0] = d0 + d1;
        q[2 * m] = d0 - d1;
        q[m] = e0;
        q[3 * m] = e1;
        const T c = cq[h], sn = sq[SQ * h];
        const T v = a2h * c - b2h * sn;
        q[h] = ah + v;
        q[2 * m - h] = ah - v;
        const T w = a2h * sn + b2h * c;
        q[2 * m + h] = w + bh;
        q[4 * m - h] = w - bh;
      }
      if (h >= 2 * LANES) {
        // Four i at a time with the four that end at h - i. The outputs of i at i are read by i
        // alone, so they are stored at once, and those at h - i once h - i has been read: fewer
        // values are kept in registers. The last two groups share h/2: both are read first.
        long i = 1;
        for (; i < h / 2 - (LANES - 1); i += LANES) {
          const long r = h - (LANES - 1) - i;
          Lanes x[8], y[8];
          combine2_at<Lanes, SP, SQ>(h, i, q, cp, sp, cq, sq, x);
          combine2_put_fwd<Lanes>(h, i, q, x);
          combine2_at<Lanes, SP, SQ>(h, r, q, cp, sp, cq, sq, y);
          combine2_put_fwd<Lanes>(h, r, q, y);
          combine2_put_rev<Lanes>(h, r, q, y);
          combine2_put_rev<Lanes>(h, i, q, x);
        }
        Lanes x[8], y[8];
        combine2_at<Lanes, SP, SQ>(h, i, q, cp, sp, cq, sq, x);
        combine2_at<Lanes, SP, SQ>(h, i + LANES - 1, q, cp, sp, cq, sq, y);
        combine2_put_fwd<Lanes>(h, i, q, x);
        combine2_put_rev<Lanes>(h, i, q, x);
        combine2_put_fwd<Lanes>(h, i + LANES - 1, q, y);
        combine2_put_rev<Lanes>(h, i + LANES - 1, q, y);
      } else {
        for (long i = 1; i <= h / 2; ++i) {
          const long r = h - i;
          T x[8], y[8];
          combine2_at<T, SP, SQ>(h, i, q, cp, sp, cq, sq, x);
          if (r != i) combine2_at<T, SP, SQ>(h, r, q, cp, sp, cq, sq, y);
          combine2_put_fwd<T>(h, i, q, x);
          combine2_put_rev<T>(h, i, q, x);
          if (r != i) combine2_put_fwd<T>(h, r, q, y);
          if (r != i) combine2_put_rev<T>(h, r, q, y);
        }
      }
    }
  }

  // V values from p: one (V = T), or the values at i .. i+3 of an array read forwards from p or
  // backwards from p (V = Lanes); and the same to store.
  template <class V>
  RFFT_INLINE static V fwd(const T* p) {
    if constexpr (sizeof(V) == sizeof(T)) return *p;
    else return load(p);
  }
  template <class V>
  RFFT_INLINE static V rev(const T* p) {
    if constexpr (sizeof(V) == sizeof(T)) return *p;
    else return load_rev(p);
  }
  template <class V>
  RFFT_INLINE static void put(T* p, V v) {
    if constexpr (sizeof(V) == sizeof(T)) *p = v;
    else store(p, v);
  }
  template <class V>
  RFFT_INLINE static void put_rev(T* p, V v) {
    if constexpr (sizeof(V) == sizeof(T)) *p = v;
    else store_rev(p, v);
  }

  // combine2 at i (1 <= i < h; with V = Lanes i .. i+3, i + 3 < h) of the block of 4m at q: its
  // outputs i, 2m - i, 2m + i, 4m - i, m - i, m + i, 3m - i, 3m + i, in that order, to out.
  template <class V, int SP, int SQ>
  RFFT_INLINE static void combine2_at(long h, long i, const T* q, const T* __restrict cp, const T* __restrict sp,
                                      const T* __restrict cq, const T* __restrict sq, V* out) {
    const long m = h << 1;
    // Twiddles of level p at i and of level p + 1 at i and at m - i.
    const V c = fwd<V>(cp + i);
    const V sn = SP < 0 ? rev<V>(sp - i) : fwd<V>(sp + i);
    const V c1 = fwd<V>(cq + i);
    const V s1 = SQ < 0 ? rev<V>(sq - i) : fwd<V>(sq + i);
    const V c2 = rev<V>(cq + m - i);
    const V s2 = SQ < 0 ? fwd<V>(sq - (m - i)) : rev<V>(sq + (m - i));
    // Level p at i, first half (inputs a, b = a + m) and second half (a + 2m, a + 3m).
    const T* const a = q;
    const T* const b = a + m;
    const T* const a2 = b + m;
    const T* const b2 = a2 + m;
    const V ai = fwd<V>(a + i), ahi = fwd<V>(a + h + i), bi = fwd<V>(b + i), bhi = fwd<V>(b + h + i);
    const V a2i = fwd<V>(a2 + i), a2hi = fwd<V>(a2 + h + i), b2i = fwd<V>(b2 + i), b2hi = fwd<V>(b2 + h + i);
    V v = bi * c - bhi * sn;
    const V d0i = ai + v, d0r = ai - v;
    V w = bi * sn + bhi * c;
    const V e0i = w + ahi, e0r = w - ahi;
    v = b2i * c - b2hi * sn;
    const V d1i = a2i + v, d1r = a2i - v;
    w = b2i * sn + b2hi * c;
    const V e1i = w + a2hi, e1r = w - a2hi;
    // Level p + 1 at i: outputs i, 2m - i, 2m + i, 4m - i.
    v = d1i * c1 - e1i * s1;
    out[0] = d0i + v;
    out[1] = d0i - v;
    w = d1i * s1 + e1i * c1;
    out[2] = w + e0i;
    out[3] = w - e0i;
    // Level p + 1 at m - i: outputs m - i, m + i, 3m - i, 3m + i.
    v = d1r * c2 - e1r * s2;
    out[4] = d0r + v;
    out[5] = d0r - v;
    w = d1r * s2 + e1r * c2;
    out[6] = w + e0r;
    out[7] = w - e0r;
  }

  // Stores the outputs of combine2_at at i: those at i of each quarter of the block, and those at
  // h + (h - i).
  template <class V>
  RFFT_INLINE static void combine2_put_fwd(long h, long i, T* q, const V* out) {
    const long m = h << 1;
    put<V>(q + i, out[0]);
    put<V>(q + 2 * m + i, out[2]);
    put<V>(q + m + i, out[5]);
    put<V>(q + 3 * m + i, out[7]);
  }
  template <class V>
  RFFT_INLINE static void combine2_put_rev(long h, long i, T* q, const V* out) {
    const long m = h << 1;
    put_rev<V>(q + 2 * m - i, out[1]);
    put_rev<V>(q + 4 * m - i, out[3]);
    put_rev<V>(q + m - i, out[4]);
    put_rev<V>(q + 3 * m - i, out[6]);
  }
};

}  // namespace detail

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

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

  // The work buffer of the last transform (N values).
  const T* use_buffer() const { return _buffer.data(); }

protected:
  // Whether the transform stops here: the cancel flag, read at the start, after the first levels
  // and after each later pass. A test overrides it to stop at a given test.
  virtual bool cancelled() const { return _cancel != nullptr && _cancel->load(std::memory_order_relaxed); }

private:
  using Passes = detail::Passes<T>;
  static constexpr long LANES = Passes::LANES;

  // The first levels run on chunks of 2^CHUNK_BITS values, LANES chunks at once (their first
  // three levels 2 LANES at once), in work areas that stay in the processor's first-level cache;
  // the later levels over the whole array, two per pass. When that would leave an odd number of
  // later levels, the chunks take one level more (2^(CHUNK_BITS + 1) values): a level within the
  // chunks costs less than a pass over the array for one level alone.
  static constexpr int CHUNK_BITS = 8;
  // Beyond the processor's second-level cache, the later passes whose blocks are at most
  // 2^SWEEP_BITS values (half of that cache) run block after block, all of them on one block
  // before the next: one sweep over the array from memory instead of one per pass. The cancel
  // flag is tested after the sweep, which takes less time than the first levels do.
  static constexpr int SWEEP_BITS = 16;
  static constexpr long SWEEP_BLOCK = 1L << SWEEP_BITS;

  void init_br_lut();
  void init_trigo_lut();
  void init_trigo_osc();

  const T* cos_table(int pass) const { return _trigo_lut.data() + ((1L << (pass - 1)) - 4); }
  // The twiddles of level pass (3 <= pass < _nbr_bits): from the cosine table up to
  // TRIGO_BD_LIMIT, else the positions of the level's oscillator over one block.
  struct Twiddles {
    const T* cosines;
    const T* sines;
    bool table;
  };
  Twiddles twiddles(int pass) const;
  long osc_offset(int pass) const { return (1L << (pass - 1)) - (1L << TRIGO_BD_LIMIT); }
  // Level pass over the whole array: d from s.
  void pass_level(T* d, const T* s, int pass);
  // Levels pass and pass + 1 over len values from o (a multiple of their blocks), in place.
  void pass_levels(T* o, long len, int pass);

  long _length;
  int _nbr_bits;
  int _chunk_bits;  // levels below this one run chunk by chunk
  DynArray<std::int32_t> _br_lut;
  DynArray<T> _trigo_lut;
  // The work buffer (N values): written by levels 0 and 1 when a flag already set stops the
  // transform at an odd number of bits, and by the first levels when a level is left for a pass
  // of its own (16 values), so that the last level writes f.
  DynArray<T> _buffer;
  DynArray<Oscillator<T>> _trigo_osc;
  // The positions of the oscillators over one block, level after level (level p from
  // osc_offset(p)), read by every block of the level. Each block resets its level's oscillator and
  // steps it the same way, so the positions are the same for every block and every transform:
  // they are computed once, with the object, and a transform only reads them.
  DynArray<T> _osc_cos;
  DynArray<T> _osc_sin;
  // The interleaved chunks of the first levels: two or three work areas of LANES chunks.
  DynArray<T> _lanes;
  const CancelFlag* _cancel;
};

// ---------------------------------------------------------------------------------------------

template <class T>
RealFft<T>::RealFft(long length, const CancelFlag* cancel)
    : _length(length), _nbr_bits(0), _chunk_bits(0), _cancel(cancel) {
  RFFT_ASSERT(RealFft_is_pow2(length));
  while ((1L << _nbr_bits) < length && _nbr_bits <= MAX_BIT_DEPTH) ++_nbr_bits;
  RFFT_ASSERT(_nbr_bits <= MAX_BIT_DEPTH);
  init_br_lut();
  init_trigo_lut();
  init_trigo_osc();
  _buffer.resize(_length);
  // At least LANES chunks of at least 8 values, 2^CHUNK_BITS each when there are more (or one
  // level more, so that the later levels are even in number); three work areas when there are
  // 2 LANES chunks or more, else two.
  if (_nbr_bits >= 5) {
    _chunk_bits = _nbr_bits - 2 < CHUNK_BITS ? _nbr_bits - 2 : CHUNK_BITS;
    if ((_nbr_bits - _chunk_bits) % 2 != 0 && _chunk_bits < _nbr_bits - 2) ++_chunk_bits;
    _lanes.resize(((_length >> _chunk_bits) >= 2 * LANES ? 3 : 2) * LANES << _chunk_bits);
  }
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
  // Levels TRIGO_BD_LIMIT + 1 .. _nbr_bits - 1, each with 2^(level - 1) positions.
  if (_nbr_bits > TRIGO_BD_LIMIT + 1) {
    _osc_cos.resize(osc_offset(_nbr_bits));
    _osc_sin.resize(osc_offset(_nbr_bits));
    detail::OscillatorRun<T> run(_trigo_osc.data(), _osc_cos.data(), _osc_sin.data(), 1L << TRIGO_BD_LIMIT,
                                 TRIGO_BD_LIMIT + 1, _nbr_bits);
    run.finish_through(_nbr_bits - 1);
  }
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

  const std::int32_t* const br = _br_lut.data();
  if (cancelled()) {
    // Levels 0 and 1 only: into the work buffer when b is odd, else into f.
    Passes::first((_nbr_bits & 1) != 0 ? _buffer.data() : f, x, br, _length);
    return false;
  }

  // The levels after the first ones run two per pass over f, in place; when their number is odd,
  // the first one alone, from the work buffer, which the first levels then write.
  const int first_levels = _chunk_bits == 0 ? 3 : _chunk_bits;
  const bool lone = (_nbr_bits - first_levels) % 2 != 0;
  T* const dst = lone ? _buffer.data() : f;

  if (_chunk_bits == 0) {
    // 8 or 16 values.
    Passes::template first_three_group<T>(dst, x, _length >> 3);
    if (_length == 16) Passes::template first_three_group<T>(dst + 8, x + br[8], 2);
  } else {
    // Levels 0 .. _chunk_bits-1, LANES chunks at once. Chunk br[kk] reads x[br[t] + kk] for its
    // output t: chunks kk .. kk+LANES-1 read neighbouring values. The first three levels of 2 LANES
    // chunks are done together when there are that many, so that the lines of x are read whole.
    const long chunk = 1L << _chunk_bits;
    const long chunks = _length >> _chunk_bits;
    const long together = chunks >= 2 * LANES ? 2 * LANES : LANES;
    const long area = LANES << _chunk_bits;
    auto table = [this](int pass) { return cos_table(pass); };
    for (long kk = 0; kk < chunks; kk += together) {
      T* const a = _lanes.data();
      T* const b = a + area;
      T* const c = together > LANES ? b + area : nullptr;
      Passes::first_three_levels(a, c, x, br, _chunk_bits, kk, _length >> 3);
      for (long k = 0; k < together; k += LANES) {
        T* const first = k == 0 ? a : c;
        T* const other = k == 0 ? b : a;
        const T* const lanes = Passes::lane_levels(first, other, _chunk_bits, table);
        long bases[LANES];
        for (long l = 0; l < LANES; ++l) bases[l] = br[kk + k + l];
        Passes::scatter_lanes(dst, lanes, chunk, bases);
      }
    }
  }
  if (cancelled()) return false;

  int pass = first_levels;
  if (lone) {
    pass_level(f, _buffer.data(), pass);
    ++pass;
    if (cancelled()) return false;
  }
  if (_length > SWEEP_BLOCK && pass + 2 <= SWEEP_BITS) {
    // The passes whose blocks fit in a block of SWEEP_BLOCK values, block after block.
    const int first = pass;
    while (pass + 2 <= SWEEP_BITS) pass += 2;
    for (long j = 0; j < _length; j += SWEEP_BLOCK) {
      for (int p = first; p < pass; p += 2) pass_levels(f + j, SWEEP_BLOCK, p);
    }
    if (cancelled()) return false;
  }
  for (; pass < _nbr_bits; pass += 2) {
    pass_levels(f, _length, pass);
    if (cancelled()) return false;
  }
  return true;
}

template <class T>
typename RealFft<T>::Twiddles RealFft<T>::twiddles(int pass) const {
  const long h = 1L << (pass - 1);
  if (pass <= TRIGO_BD_LIMIT) return {cos_table(pass), cos_table(pass) + h, true};
  return {_osc_cos.data() + osc_offset(pass), _osc_sin.data() + osc_offset(pass), false};
}

template <class T>
void RealFft<T>::pass_level(T* d, const T* s, int pass) {
  const long h = 1L << (pass - 1);
  const Twiddles tw = twiddles(pass);
  if (tw.table) {
    Passes::template combine<-1>(d, s, _length, h, tw.cosines, tw.sines);
  } else {
    Passes::template combine<1>(d, s, _length, h, tw.cosines, tw.sines);
  }
}

template <class T>
void RealFft<T>::pass_levels(T* o, long len, int pass) {
  const long h = 1L << (pass - 1);
  const Twiddles tp = twiddles(pass);
  const Twiddles tq = twiddles(pass + 1);
  if (tp.table && tq.table) {
    Passes::template combine2<-1, -1>(o, len, h, tp.cosines, tp.sines, tq.cosines, tq.sines);
  } else if (tp.table) {
    Passes::template combine2<-1, 1>(o, len, h, tp.cosines, tp.sines, tq.cosines, tq.sines);
  } else {
    Passes::template combine2<1, 1>(o, len, h, tp.cosines, tp.sines, tq.cosines, tq.sines);
  }
}

extern template class RealFft<double>;

}  // namespace rfft
