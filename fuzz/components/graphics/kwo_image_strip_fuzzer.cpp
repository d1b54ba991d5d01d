// The strip bookkeeping of image-list items under random sequences of add, add-many, insert, delete,
// move and clear with random cell sizes and AllocBy, over a model of the strip's columns. After each
// step the invariants hold, every image's columns hold what was put there, and a step that raised
// ("Too many images") changed nothing.
//
// Input: 2 bytes of cell width, 1 of AllocBy; then steps of 3 bytes: operation, two arguments.
#include "components/graphics/KWOImageStrip.h"

#include "tests/components/graphics/StripModel.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

struct TState {
  int Count, UsedWidth, StripWidth;
  std::vector<int> Columns;
  bool operator==(const TState&) const = default;
};

TState stateOf(const TKWOImageStrip& strip, const TStripModel& pixels) {
  return {strip.Count(), strip.UsedWidth(), strip.StripWidth(), pixels.Columns};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  // Mostly small cells, so that sequences reach the limit; now and then one of any width.
  int width = data[0] | data[1] << 8;
  width = width & 0x8000 ? 1 + (width & 0x7FFF) : 1 + width % 64;
  TKWOImageStrip strip(width, 1 + data[1] % 8, static_cast<std::int8_t>(data[2]));
  TStripModel pixels;
  std::vector<int> ids;  // what each image must hold
  int nextId = 0;
  for (std::size_t p = 3; p + 3 <= size; p += 3) {
    const int op = data[p] % 7, a = static_cast<std::int8_t>(data[p + 1]), b = static_cast<std::int8_t>(data[p + 2]);
    const TState before = stateOf(strip, pixels);
    try {
      switch (op) {
        case 0: {  // add
          const int index = strip.Reserve(pixels);
          pixels.Fill(strip, index, nextId);
          ids.push_back(nextId++);
          break;
        }
        case 1: {  // add many (up to 2^15 at once)
          const int count = (a & 0xFF) << 7 | (b & 0x7F);
          const int first = strip.ReserveMany(count, pixels);
          for (int i = 0; i < count; ++i) {
            pixels.Fill(strip, first + i, nextId);
            ids.push_back(nextId++);
          }
          break;
        }
        case 2: {  // insert: past the end appends
          strip.InsertSlot(a, pixels);
          const int index = strip.Valid(a) && a < static_cast<int>(ids.size()) ? a : static_cast<int>(ids.size());
          pixels.Fill(strip, index, nextId);
          ids.insert(ids.begin() + index, nextId++);
          break;
        }
        case 3:  // delete: bad indexes are ignored
          check(strip.Delete(a, pixels) == (a >= 0 && a < static_cast<int>(ids.size())));
          if (a >= 0 && a < static_cast<int>(ids.size())) ids.erase(ids.begin() + a);
          break;
        case 4: {  // move, as the item does it: a copy of the image, delete, insert
          if (!strip.Valid(a) || b < 0 || a == b) break;
          const int id = ids[static_cast<std::size_t>(a)];
          strip.Delete(a, pixels);
          ids.erase(ids.begin() + a);
          strip.InsertSlot(b, pixels);
          const int index = b < static_cast<int>(ids.size()) ? b : static_cast<int>(ids.size());
          pixels.Fill(strip, index, id);
          ids.insert(ids.begin() + index, id);
          break;
        }
        case 5:
          strip.Clear();
          pixels.Columns.clear();
          ids.clear();
          break;
        default:
          strip.SetAllocBy(a);
          check(strip.AllocBy() >= 1);
          break;
      }
    } catch (const EInvalidGraphicOperation&) {
      // Only growth fails, and it fails before anything changes (a move may have deleted first:
      // then the image is gone, as a delete followed by a failed insert leaves it).
      check(op == 0 || op == 1 || op == 2 || op == 4);
      if (op != 4) check(stateOf(strip, pixels) == before);
    }
    check(strip.CheckInvariants());
    check(static_cast<int>(pixels.Columns.size()) == strip.StripWidth());
    check(pixels.CellIds(strip) == ids);
  }
  return 0;
}
