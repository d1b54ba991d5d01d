// Item buffers: TKWOBuffer, an abstract container of heap blocks with a node-walking interface
// and a stream format, and TKWODynLIFOBuffer, a stack on a singly linked chain that, when
// bounded and full, drops its oldest item to take a new one.
//
// Buffer stream (integers 32-bit little-endian): 23, the 23 bytes "@KWOBufferStream-V0.1@" and
// a zero byte, then (size, bytes) for each item from FirstNode on, to the end of the stream.
#pragma once

#include "components/runtime/KWOObject.h"

#include <cstdint>

// Frees an item; without a handler items are released with std::free.
using TKWODestroyItemEvent = TClosure<void(TObject* Sender, void* Item)>;
// Tells the byte size of an item for saving.
using TKWOGetItemSizeEvent = TClosure<void(TObject* Sender, void* Item, int& Size)>;

class TKWOBuffer : public TKWOObject {
public:
  explicit TKWOBuffer(TPersistent* owner) : TKWOObject(owner) {}

  // A node is an opaque handle of the concrete buffer; null past the last one.
  virtual void FirstNode(void*& node) = 0;
  virtual void NextNode(void*& node) = 0;
  virtual void* GetItem(void* node) = 0;
  virtual bool EOFBuffer(void* node) = 0;
  virtual bool IsEmpty() = 0;
  virtual bool IsFull() = 0;
  // Takes the item (the buffer now owns it); false when the buffer refused it, which then
  // stays the caller's.
  virtual bool Put(void* item) = 0;
  // Gives up an item (the caller now owns it), or null when empty.
  virtual void* Get() = 0;
  virtual void Clear() = 0;
  // Reads a buffer stream. With another signature the buffer is left as it was; a stream that
  // is malformed or truncated raises EReadError and leaves the buffer as it was. Loaded items
  // are std::malloc blocks (null for size 0).
  virtual void LoadFromStream(TStream* stream);
  // Writes a buffer stream; without OnGetItemSize every item's size is 0.
  virtual void SaveToStream(TStream* stream);
  void LoadFromFile(const AnsiString& fileName);
  // Replaces the file in one step.
  void SaveToFile(const AnsiString& fileName);

  // The buffer's own nesting counter.
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate() {
    if (updateCount_ > 0) --updateCount_;
  }
  bool Updating() const { return updateCount_ > 0; }

  int Count() const { return count_; }
  // -1 (unbounded) or at least 1; other values raise EInvalidOperation.
  int MaxItems() const { return maxItems_; }
  void SetMaxItems(int maxItems);
  // 0, or the size OnGetItemSize reports for the node's item.
  int GetItemSize(void* node);

  TKWODestroyItemEvent OnDestroyItem;
  TKWOGetItemSizeEvent OnGetItemSize;

protected:
  // Frees an item the buffer drops (OnDestroyItem, else std::free).
  void DestroyItem(void* item);

  int count_ = 0;

private:
  int updateCount_ = 0;
  int maxItems_ = -1;
};

class TKWODynLIFOBuffer : public TKWOBuffer {
public:
  explicit TKWODynLIFOBuffer(TPersistent* owner) : TKWOBuffer(owner) {}
  ~TKWODynLIFOBuffer() override;

  // Nodes run from the oldest to the newest. NextNode searches the chain from the newest, so a
  // full walk is quadratic in Count: the buffer is meant for short histories.
  void FirstNode(void*& node) override;
  void NextNode(void*& node) override;
  void* GetItem(void* node) override;
  bool EOFBuffer(void* node) override { return node == nullptr; }
  bool IsEmpty() override { return top_ == nullptr; }
  bool IsFull() override { return MaxItems() != -1 && count_ >= MaxItems(); }
  // When full: refuses the item unless DiscardOldest, else drops (and frees) the oldest item.
  bool Put(void* item) override;
  // The newest item.
  void* Get() override;
  // Frees every item, newest first.
  void Clear() override;

  bool DiscardOldest = true;

private:
  struct Node {
    void* item;
    Node* older;
  };
  Node* top_ = nullptr;
};
