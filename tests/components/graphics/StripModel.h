// A model of an image-list item's pixels for the strip bookkeeping's tests and fuzzer: one id per
// column, so that every move the bookkeeping asks for can be checked against where the images must be.
#pragma once

#include "components/graphics/KWOImageStrip.h"

#include <cstring>
#include <vector>

struct TStripModel final : IKWOStripPixels {
  std::vector<int> Columns;  // the strip's columns; -1 where nothing was put
  int WidthChanges = 0;

  void SetStripWidth(int width) override {
    Columns.resize(static_cast<std::size_t>(width), -1);
    ++WidthChanges;
  }
  void MoveColumns(int from, int to, int width) override {
    std::memmove(Columns.data() + to, Columns.data() + from, static_cast<std::size_t>(width) * sizeof(int));
  }

  // Puts id into every column of image index.
  void Fill(const TKWOImageStrip& strip, int index, int id) {
    const TRect cell = strip.ImageRect(index);
    for (int x = cell.Left; x < cell.Right; ++x) Columns[static_cast<std::size_t>(x)] = id;
  }
  // The id of each image, or -2 for an image whose columns disagree.
  std::vector<int> CellIds(const TKWOImageStrip& strip) const {
    std::vector<int> ids;
    for (int i = 0; i < strip.Count(); ++i) {
      const TRect cell = strip.ImageRect(i);
      int id = Columns[static_cast<std::size_t>(cell.Left)];
      for (int x = cell.Left; x < cell.Right; ++x)
        if (Columns[static_cast<std::size_t>(x)] != id) id = -2;
      ids.push_back(id);
    }
    return ids;
  }
};
