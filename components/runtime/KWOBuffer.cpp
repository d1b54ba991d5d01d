/*
 * Saves and loads item buffers as a signed stream of sized blocks, and implements a stack whose
 * items leave newest first. The stream code reaches items only through the virtual node walk,
 * Clear and Put, so it does not depend on how a buffer stores them. The stack links each node to
 * the next older one, so its walk from oldest to newest has to search from the top.
 */
#include "components/runtime/KWOBuffer.h"

#include "components/runtime/KWOStreamInts.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr char kSignature[] = "@KWOBufferStream-V0.1@";  // 22 characters and the zero: 23 bytes
constexpr int kSignatureLength = 23;

}  // namespace

// ---- TKWOBuffer --------------------------------------------------------------------------------

void TKWOBuffer::SetMaxItems(int maxItems) {
  if (maxItems < 1 && maxItems != -1) throw EInvalidOperation(Format("Invalid buffer size %d", maxItems));
  maxItems_ = maxItems;
}

int TKWOBuffer::GetItemSize(void* node) {
  int size = 0;
  if (OnGetItemSize) OnGetItemSize(this, GetItem(node), size);
  return size;
}

void TKWOBuffer::DestroyItem(void* item) {
  if (OnDestroyItem) {
    OnDestroyItem(this, item);
  } else {
    std::free(item);
  }
}

void TKWOBuffer::SaveToStream(TStream* stream) {
  KWOWriteLE32(stream, kSignatureLength);
  stream->WriteBuffer(kSignature, kSignatureLength);
  void* node = nullptr;
  for (FirstNode(node); !EOFBuffer(node); NextNode(node)) {
    void* item = GetItem(node);
    // A null item is saved as size 0, without asking the handler, and loads as null again.
    const int size = item ? GetItemSize(node) : 0;
    if (size < 0) throw EWriteError(Format("Invalid item size %d", size));
    KWOWriteLE32(stream, static_cast<std::uint32_t>(size));
    stream->WriteBuffer(item, size);
  }
}

void TKWOBuffer::LoadFromStream(TStream* stream) {
  const std::int64_t size = stream->Size();
  auto remaining = [&] { return size - stream->Position(); };
  const auto length = static_cast<std::int32_t>(KWOReadLE32(stream));
  if (length < 0 || length > remaining()) throw EReadError("Buffer stream: bad signature length");
  // The extra zero ends the text for strcmp even when the stream's bytes hold none.
  std::vector<char> signature(static_cast<std::size_t>(length) + 1, '\0');
  stream->ReadBuffer(signature.data(), length);
  if (std::strcmp(signature.data(), kSignature) != 0) return;  // not a buffer stream

  // Every item is read before the buffer changes, so that a bad stream leaves it as it was.
  std::vector<void*> items;
  try {
    while (stream->Position() < size) {
      if (remaining() < 4) throw EReadError("Buffer stream: truncated item size");
      const auto itemSize = static_cast<std::int32_t>(KWOReadLE32(stream));
      if (itemSize < 0 || itemSize > remaining()) throw EReadError("Buffer stream: bad item size");
      // The slot is made before the block is allocated, so a failing push_back cannot leak one;
      // for size 0 it stays null.
      items.push_back(nullptr);
      if (itemSize > 0) {
        void* item = std::malloc(static_cast<std::size_t>(itemSize));
        if (!item) throw EOutOfMemory("Out of memory");
        items.back() = item;
        stream->ReadBuffer(item, itemSize);
      }
    }
  } catch (...) {
    for (void* item : items) std::free(item);
    throw;
  }
  Clear();
  // For the stack, items come oldest first, so the last one put becomes the top again. With
  // MaxItems 3 and five items, the last three stay if DiscardOldest is set, else the first three,
  // and the refused ones go to DestroyItem.
  for (void* item : items)
    if (!Put(item)) DestroyItem(item);
}

void TKWOBuffer::LoadFromFile(const AnsiString& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream);
}

void TKWOBuffer::SaveToFile(const AnsiString& fileName) {
  // The stream is built in memory first, so an error while saving the items leaves the file
  // untouched.
  TMemoryStream stream;
  SaveToStream(&stream);
  WriteFileAtomically(fileName, std::string_view(static_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size())));
}

// ---- TKWODynLIFOBuffer -------------------------------------------------------------------------

TKWODynLIFOBuffer::~TKWODynLIFOBuffer() { Clear(); }

void TKWODynLIFOBuffer::FirstNode(void*& node) {
  Node* n = top_;
  while (n && n->older) n = n->older;
  node = n;
}

void TKWODynLIFOBuffer::NextNode(void*& node) {
  Node* newer = nullptr;
  // newer trails n by one node: with C on top of B on top of A, the step from A stops with newer
  // at B, and from C it is still null, which ends the walk.
  for (Node* n = top_; n && n != node; n = n->older) newer = n;
  node = newer;
}

void* TKWODynLIFOBuffer::GetItem(void* node) { return node ? static_cast<Node*>(node)->item : nullptr; }

bool TKWODynLIFOBuffer::Put(void* item) {
  if (IsFull()) {
    if (!DiscardOldest) return false;
    if (MaxItems() == 1) {
      Clear();
    } else {
      // Unlink the oldest node.
      Node* previous = nullptr;
      Node* oldest = top_;
      while (oldest->older) {
        previous = oldest;
        oldest = oldest->older;
      }
      (previous ? previous->older : top_) = nullptr;
      --count_;
      void* dropped = oldest->item;
      delete oldest;
      DestroyItem(dropped);
    }
  }
  top_ = new Node{item, top_};
  ++count_;
  return true;
}

void* TKWODynLIFOBuffer::Get() {
  if (!top_) return nullptr;
  Node* n = top_;
  top_ = n->older;
  --count_;
  void* item = n->item;
  delete n;
  return item;
}

void TKWODynLIFOBuffer::Clear() {
  while (top_) {
    Node* n = top_;
    // The node leaves the chain before its item is destroyed, so a handler that throws cannot
    // cause the same item to be destroyed twice.
    top_ = n->older;
    --count_;
    void* item = n->item;
    delete n;
    DestroyItem(item);
  }
  count_ = 0;
}
