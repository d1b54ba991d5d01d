// The object model of the class library: TObject, TPersistent, TComponent (ownership, names,
// state, free notification), method-pointer events, TList/TObjectList and the stream classes.
#pragma once

#include "classlib/core/Sets.h"
#include "classlib/core/SysUtils.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

class TFiler;  // the form reader and writer, declared in classlib/core/Streaming.h
class TReader;
class TWriter;
class TPersistent;
class TComponent;

// ---------------------------------------------------------------------------------------------
// Interface identities
// ---------------------------------------------------------------------------------------------

struct TGUID {
  std::uint32_t D1 = 0;
  std::uint16_t D2 = 0;
  std::uint16_t D3 = 0;
  std::uint8_t D4[8] = {};
  friend bool operator==(const TGUID& a, const TGUID& b) {
    return a.D1 == b.D1 && a.D2 == b.D2 && a.D3 == b.D3 && std::memcmp(a.D4, b.D4, 8) == 0;
  }
};

// ---------------------------------------------------------------------------------------------
// TObject
// ---------------------------------------------------------------------------------------------

class TObject {
public:
  TObject() = default;
  virtual ~TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;

  // The name of the object's class as declared ("TButton"), without namespaces.
  AnsiString ClassName() const;

  // Interfaces by identity: a class that implements interface I (with a static member
  // `static constexpr TGUID IID`) answers GetInterface(I::IID, p) by setting p to its I*.
  virtual bool GetInterface(const TGUID& iid, void*& object);
  template <class I>
  I* Supports() {
    void* p = nullptr;
    return GetInterface(I::IID, p) ? static_cast<I*>(p) : nullptr;
  }
};

// Answers whether object implements the interface iid; if so, sets intf.
bool Supports(TObject* object, const TGUID& iid, void*& intf);

// The name of a C++ class as declared ("TButton"), without namespaces.
AnsiString DeclaredName(const std::type_info& type);

// ---------------------------------------------------------------------------------------------
// Method-pointer events
// ---------------------------------------------------------------------------------------------
// A TClosure binds an object to one of its member functions, like the platform's method
// pointers: a small value that can be empty, is compared by (object, member function), and is
// called like a function. A closure made from a lambda (tests, glue code) equals only its copies.

template <class Signature>
class TClosure;

template <class R, class... Args>
class TClosure<R(Args...)> {
public:
  TClosure() = default;
  TClosure(std::nullptr_t) {}

  template <class C, class M>
    requires std::is_base_of_v<M, C>
  TClosure(C* object, R (M::*method)(Args...)) {
    bindMember(static_cast<M*>(object), method);
  }
  template <class C, class M>
    requires std::is_base_of_v<M, C>
  TClosure(C* object, R (M::*method)(Args...) const) {
    bindMember(static_cast<M*>(object), method);
  }

  template <class F>
  static TClosure FromFunction(F function) {
    TClosure c;
    c.function_ = std::make_shared<std::function<R(Args...)>>(std::move(function));
    c.invoke_ = [](const TClosure& self, Args... args) -> R { return (*self.function_)(std::forward<Args>(args)...); };
    return c;
  }

  bool Assigned() const { return invoke_ != nullptr; }
  explicit operator bool() const { return Assigned(); }
  // The bound object (null for a closure made from a function).
  void* Data() const { return object_; }

  // Calling an empty closure raises EInvalidOperation.
  R operator()(Args... args) const {
    if (!invoke_) throw EInvalidOperation("Call of an unassigned event");
    return invoke_(*this, std::forward<Args>(args)...);
  }

  friend bool operator==(const TClosure& a, const TClosure& b) {
    return a.invoke_ == b.invoke_ && a.object_ == b.object_ && std::memcmp(a.code_, b.code_, sizeof a.code_) == 0 &&
           a.function_ == b.function_;
  }
  friend bool operator==(const TClosure& a, std::nullptr_t) { return !a.Assigned(); }

private:
  template <class M, class P>
  void bindMember(M* object, P method) {
    static_assert(sizeof(P) <= sizeof(code_), "member-function pointer too large");
    object_ = const_cast<void*>(static_cast<const void*>(object));
    std::memcpy(code_, &method, sizeof(P));
    invoke_ = [](const TClosure& self, Args... args) -> R {
      P m;
      std::memcpy(&m, self.code_, sizeof(P));
      return (static_cast<M*>(self.object_)->*m)(std::forward<Args>(args)...);
    };
  }

  void* object_ = nullptr;
  alignas(void*) unsigned char code_[2 * sizeof(void*)] = {};
  R (*invoke_)(const TClosure&, Args...) = nullptr;
  std::shared_ptr<std::function<R(Args...)>> function_;
};

using TNotifyEvent = TClosure<void(TObject* Sender)>;
using TThreadMethod = TClosure<void()>;

// ---------------------------------------------------------------------------------------------
// TPersistent
// ---------------------------------------------------------------------------------------------

class TPersistent : public TObject {
public:
  // Copies source into this object. The base asks source->AssignTo(this); a pair of classes
  // that cannot be assigned raises EConvertError "Cannot assign a X to a Y".
  virtual void Assign(TPersistent* source);
  // The path of the object for messages ("Form1.Edit1.Font").
  virtual AnsiString GetNamePath();

  // Hook for properties stored outside the published table (the form reader and writer call it).
  virtual void DefineProperties(TFiler* filer);
  virtual TPersistent* GetOwner();

protected:
  virtual void AssignTo(TPersistent* dest);
  [[noreturn]] void AssignError(TPersistent* source);
};

// ---------------------------------------------------------------------------------------------
// TComponent
// ---------------------------------------------------------------------------------------------

enum TComponentStateFlag {
  csLoading,
  csReading,
  csWriting,
  csDestroying,
  csDesigning,
  csAncestor,
  csUpdating,
  csFixups,
  csFreeNotification,
  csInline,
  csDesignInstance
};
using TComponentState = TSet<TComponentStateFlag>;

enum TComponentStyleFlag { csInheritable, csCheckPropAvail, csSubComponent, csTransient };
using TComponentStyle = TSet<TComponentStyleFlag>;

enum TOperation { opInsert, opRemove };

class TComponent : public TPersistent {
public:
  // An owned component is destroyed with its owner; owner may be null.
  explicit TComponent(TComponent* owner);
  // Marks this and every owned component (and theirs) csDestroying, tells the components linked
  // by FreeNotification, then destroys the owned components, last created first; each one's
  // removal is announced to the remaining ones (Notification(c, opRemove)) before it is freed.
  ~TComponent() override;

  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  // Owned components in creation order; a bad index raises EListError.
  TComponent* Components(int index) const;
  int ComponentIndex() const;
  // The owned component with this name (compared case-insensitively), or null.
  TComponent* FindComponent(const AnsiString& name) const;

  const AnsiString& Name() const { return name_; }
  // A name is empty or an identifier (letters, digits, '_'), unique among the owner's
  // components; otherwise EComponentError.
  virtual void SetName(const AnsiString& newName);
  std::intptr_t Tag() const { return tag_; }
  void SetTag(std::intptr_t tag) { tag_ = tag; }

  TComponentState ComponentState() const { return state_; }
  TComponentStyle ComponentStyle() const { return style_; }

  // Links this component to another one so that each is told (Notification opRemove) when
  // the other is destroyed. Works across owners.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);
  // Destroys the owned components as the destructor does. A class whose owned components call
  // back into it while they are destroyed calls this first in its own destructor.
  void DestroyComponents();

  // Loading: the form reader sets csLoading on every component it creates, then calls Loaded on
  // each after all have been read. The base Loaded clears csLoading.
  void Loading();
  virtual void Loaded();
  void SetReading(bool reading);
  void SetDesigning(bool designing, bool includeOwned = true);
  void SetSubComponent(bool isSubComponent);
  // Marks this and the owned components csDestroying (and calls nothing else).
  void Destroying();

  TPersistent* GetOwner() override { return owner_; }
  AnsiString GetNamePath() override { return name_; }

  // Form streaming (classlib/core/Streaming.h). ReadState reads this component's properties and
  // children; an override may act before or after the inherited reading. GetChildren calls proc
  // for each child the writer stores under this component; by default the root lists the
  // components it owns that have no parent, and other components list nothing.
  using TGetChildProc = TClosure<void(TComponent* child)>;
  virtual void ReadState(TReader* reader);
  virtual void WriteState(TWriter* writer);
  virtual void GetChildren(const TGetChildProc& proc, TComponent* root);
  // The owner of the children read under this component (null: the form being read; a frame
  // answers itself), and the parent they get (this component).
  virtual TComponent* GetChildOwner();
  virtual TComponent* GetChildParent();
  // Components that live in a parent (controls) get it from the reader through SetParentComponent.
  virtual bool HasParent() const;
  virtual TComponent* GetParentComponent() const;
  virtual void SetParentComponent(TComponent* parent);
  // csInline: a frame placed on a form, its own layout read from its own form file.
  void SetInline(bool isInline);
  // csAncestor: a component that its owner's class laid out from its own form file (the writer
  // writes it as inherited).
  void SetAncestor(bool isAncestor);

  // Told of components inserted into or removed from this one, and of the end of components
  // linked by FreeNotification. The base drops the free-notification link of a removed
  // component and passes the notice to every owned component.
  virtual void Notification(TComponent* component, TOperation operation);

protected:
  void SetComponentStyle(TComponentStyle style) { style_ = style; }
  void ValidateRename(TComponent* component, const AnsiString& currentName, const AnsiString& newName);

private:
  void unlink(TComponent* component);

  TComponent* owner_ = nullptr;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> freeNotifies_;
  AnsiString name_;
  std::intptr_t tag_ = 0;
  TComponentState state_;
  TComponentStyle style_{csInheritable};
};

// ---------------------------------------------------------------------------------------------
// TList and TObjectList
// ---------------------------------------------------------------------------------------------

enum TListNotification { lnAdded, lnExtracted, lnDeleted };
using TListSortCompare = int (*)(void* item1, void* item2);

// A list of pointers. A bad index raises EListError "List index out of bounds (n)".
class TList : public TObject {
public:
  ~TList() override;

  int Add(void* item);
  void Insert(int index, void* item);
  void Delete(int index);
  int Remove(void* item);  // index it had, or -1
  void* Extract(void* item);
  int IndexOf(void* item) const;
  virtual void Clear();
  void Exchange(int index1, int index2);
  void Move(int curIndex, int newIndex);
  void Pack();  // removes the null items
  void Sort(TListSortCompare compare);
  void* First() const;
  void* Last() const;

  int Count() const { return static_cast<int>(items_.size()); }
  void SetCount(int count);
  int Capacity() const { return static_cast<int>(items_.capacity()); }
  void SetCapacity(int capacity);
  void* Items(int index) const;
  void SetItem(int index, void* item);
  void** List() { return items_.data(); }

protected:
  virtual void Notify(void* item, TListNotification action);
  void checkIndex(int index) const;

private:
  std::vector<void*> items_;
};

// A list of objects that deletes them when they leave it (OwnsObjects, on by default).
class TObjectList : public TList {
public:
  explicit TObjectList(bool ownsObjects = true) : ownsObjects_(ownsObjects) {}
  ~TObjectList() override;

  int Add(TObject* object) { return TList::Add(object); }
  void Insert(int index, TObject* object) { TList::Insert(index, object); }
  int Remove(TObject* object) { return TList::Remove(object); }
  TObject* Extract(TObject* object) { return static_cast<TObject*>(TList::Extract(object)); }
  int IndexOf(TObject* object) const { return TList::IndexOf(object); }
  TObject* Items(int index) const { return static_cast<TObject*>(TList::Items(index)); }
  void SetItem(int index, TObject* object) { TList::SetItem(index, object); }
  TObject* First() const { return static_cast<TObject*>(TList::First()); }
  TObject* Last() const { return static_cast<TObject*>(TList::Last()); }

  bool OwnsObjects() const { return ownsObjects_; }
  void SetOwnsObjects(bool owns) { ownsObjects_ = owns; }

protected:
  void Notify(void* item, TListNotification action) override;

private:
  bool ownsObjects_;
};

// ---------------------------------------------------------------------------------------------
// Streams
// ---------------------------------------------------------------------------------------------

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
public:
  // Read and Write transfer up to count bytes and return how many they did.
  virtual int Read(void* buffer, int count) = 0;
  virtual int Write(const void* buffer, int count) = 0;
  virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

  // Exactly count bytes, or EReadError / EWriteError.
  void ReadBuffer(void* buffer, int count);
  void WriteBuffer(const void* buffer, int count);
  // Copies count bytes from source's position (count 0: the whole source from its start).
  // Returns the number copied; a short source raises EReadError.
  std::int64_t CopyFrom(TStream* source, std::int64_t count);

  std::int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(std::int64_t position) { Seek(position, soBeginning); }
  virtual std::int64_t Size();
  virtual void SetSize(std::int64_t size);
};

// A stream over an open operating-system file handle (not closed by this class).
class THandleStream : public TStream {
public:
  explicit THandleStream(THandle handle) : handle_(handle) {}
  THandle Handle() const { return handle_; }

  int Read(void* buffer, int count) override;
  int Write(const void* buffer, int count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  void SetSize(std::int64_t size) override;

protected:
  THandle handle_;
};

// A file as a stream. mode: fmCreate (creates or truncates) or fmOpenRead/fmOpenWrite/
// fmOpenReadWrite, or-ed with a share mode. A file that cannot be opened raises EFOpenError
// (EFCreateError for fmCreate) naming the file and the system's reason.
class TFileStream : public THandleStream {
public:
  TFileStream(const AnsiString& fileName, unsigned mode);
  ~TFileStream() override;
  const AnsiString& FileName() const { return fileName_; }

private:
  AnsiString fileName_;
};

// A stream in memory; its size grows as it is written (a gap left by seeking past the end
// reads as zeros).
class TMemoryStream : public TStream {
public:
  int Read(void* buffer, int count) override;
  int Write(const void* buffer, int count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() override { return static_cast<std::int64_t>(data_.size()); }
  void SetSize(std::int64_t size) override;

  void* Memory() { return data_.data(); }
  const void* Memory() const { return data_.data(); }
  void Clear();
  void LoadFromStream(TStream* stream);
  void SaveToStream(TStream* stream);
  void LoadFromFile(const AnsiString& fileName);
  void SaveToFile(const AnsiString& fileName);

private:
  std::vector<char> data_;
  std::int64_t position_ = 0;
};

// A stream over a string of bytes.
class TStringStream : public TStream {
public:
  TStringStream() = default;
  explicit TStringStream(const AnsiString& data) : data_(data.Bytes()) {}

  int Read(void* buffer, int count) override;
  int Write(const void* buffer, int count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() override { return static_cast<std::int64_t>(data_.size()); }
  void SetSize(std::int64_t size) override;

  AnsiString DataString() const { return AnsiString(data_); }
  AnsiString ReadString(int count);
  void WriteString(const AnsiString& s);

private:
  std::string data_;
  std::int64_t position_ = 0;
};

// ---------------------------------------------------------------------------------------------
// TCollection and TCollectionItem
// ---------------------------------------------------------------------------------------------

class TCollection;

// An item of a collection; it joins the collection when created and leaves it when destroyed.
class TCollectionItem : public TPersistent {
public:
  explicit TCollectionItem(TCollection* collection);
  ~TCollectionItem() override;

  TCollection* Collection() const { return collection_; }
  void SetCollection(TCollection* collection);
  int Index() const;
  virtual void SetIndex(int index);
  int ID() const { return id_; }
  virtual AnsiString DisplayName() const;
  virtual void SetDisplayName(const AnsiString& name);
  AnsiString GetNamePath() override;
  TPersistent* GetOwner() override;

protected:
  // Tells the collection that this item (allItems: every item) changed.
  void Changed(bool allItems);

private:
  friend class TCollection;
  TCollection* collection_ = nullptr;
  int id_ = 0;
};

enum TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

// An ordered list of items of one class, created by the collection (Add) from its item factory.
class TCollection : public TPersistent {
public:
  using ItemFactory = std::function<TCollectionItem*(TCollection*)>;
  template <class T>
  static ItemFactory ItemClass() {
    return [](TCollection* c) -> TCollectionItem* { return new T(c); };
  }

  explicit TCollection(ItemFactory itemClass);
  ~TCollection() override;

  TCollectionItem* Add();
  TCollectionItem* Insert(int index);
  void Delete(int index);
  void Clear();
  int Count() const { return static_cast<int>(items_.size()); }
  // A bad index raises EListError.
  TCollectionItem* Items(int index) const;
  TCollectionItem* FindItemID(int id) const;

  // Update(nullptr) is called once at the end of the outermost EndUpdate.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }

  // Copies another collection: its items are recreated here and assigned one by one.
  void Assign(TPersistent* source) override;
  AnsiString GetNamePath() override;
  TPersistent* GetOwner() override { return nullptr; }

protected:
  // Called when an item (nullptr: any number of items) changed; the owner repaints or relays.
  virtual void Update(TCollectionItem* item);
  virtual void Notify(TCollectionItem* item, TCollectionNotification action);
  void Changed();

private:
  friend class TCollectionItem;
  void insertItem(TCollectionItem* item);
  void removeItem(TCollectionItem* item);

  std::vector<TCollectionItem*> items_;
  ItemFactory itemClass_;
  int nextId_ = 0;
  int updateCount_ = 0;
  bool destroying_ = false;
};

// A collection that answers its owner (the component or object that holds it) to GetOwner.
class TOwnedCollection : public TCollection {
public:
  TOwnedCollection(TPersistent* owner, ItemFactory itemClass) : TCollection(std::move(itemClass)), owner_(owner) {}
  TPersistent* GetOwner() override { return owner_; }

private:
  TPersistent* owner_;
};

// ---------------------------------------------------------------------------------------------
// TStrings and TStringList
// ---------------------------------------------------------------------------------------------

enum TDuplicates { dupIgnore, dupAccept, dupError };

// A list of 1251 strings, each with an associated object. Text lines end with CR LF; files and
// streams hold the text in Windows-1251 as it stands.
class TStrings : public TPersistent {
public:
  virtual int Count() const = 0;
  virtual AnsiString Get(int index) const = 0;
  virtual void Put(int index, const AnsiString& s);
  virtual TObject* GetObject(int index) const;
  virtual void PutObject(int index, TObject* object);
  virtual void Insert(int index, const AnsiString& s) = 0;
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;

  virtual int Add(const AnsiString& s);
  virtual int AddObject(const AnsiString& s, TObject* object);
  void InsertObject(int index, const AnsiString& s, TObject* object);
  void Append(const AnsiString& s) { Add(s); }
  virtual void AddStrings(TStrings* strings);
  virtual int IndexOf(const AnsiString& s) const;
  int IndexOfName(const AnsiString& name) const;
  int IndexOfObject(TObject* object) const;
  virtual void Exchange(int index1, int index2);
  virtual void Move(int curIndex, int newIndex);
  bool Equals(TStrings* strings) const;

  AnsiString Strings(int index) const { return Get(index); }
  void SetStrings(int index, const AnsiString& s) { Put(index, s); }
  TObject* Objects(int index) const { return GetObject(index); }
  void SetObjects(int index, TObject* object) { PutObject(index, object); }

  // Name=Value entries. Names compare as the list compares (case-insensitive by default).
  AnsiString Names(int index) const;
  AnsiString ValueFromIndex(int index) const;
  AnsiString Values(const AnsiString& name) const;
  // Sets the value of name; an empty value deletes the entry.
  void SetValues(const AnsiString& name, const AnsiString& value);
  char NameValueSeparator() const { return nameValueSeparator_; }
  void SetNameValueSeparator(char c) { nameValueSeparator_ = c; }

  // Every line followed by CR LF. SetText splits at CR LF, LF or CR.
  virtual AnsiString Text() const;
  virtual void SetText(const AnsiString& text);
  // Items separated by commas; items holding blanks, commas or quotes are in double quotes.
  AnsiString CommaText() const;
  void SetCommaText(const AnsiString& text);

  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }

  // Reads the rest of the stream as the text / writes the text. A list that keeps its text
  // elsewhere (a memo's views) overrides both; LoadFromFile and SaveToFile go through them.
  virtual void LoadFromStream(TStream* stream);
  virtual void SaveToStream(TStream* stream) const;
  // A missing or unreadable file raises EFOpenError naming it. Saving replaces the file in one
  // step: on failure the old file is left as it was.
  void LoadFromFile(const AnsiString& fileName);
  void SaveToFile(const AnsiString& fileName) const;

  void Assign(TPersistent* source) override;
  // Form files keep the lines as the list property "Strings".
  void DefineProperties(TFiler* filer) override;

protected:
  // Called with true by the first BeginUpdate, with false by the last EndUpdate.
  virtual void SetUpdateState(bool updating);
  virtual int CompareStrings(const AnsiString& a, const AnsiString& b) const;
  [[noreturn]] void Error(const char* message, int index) const;

private:
  int updateCount_ = 0;
  char nameValueSeparator_ = '=';
};

class TStringList;
using TStringListSortCompare = int (*)(TStringList* list, int index1, int index2);

class TStringList : public TStrings {
public:
  TStringList() = default;
  ~TStringList() override;

  int Count() const override { return static_cast<int>(items_.size()); }
  AnsiString Get(int index) const override;
  void Put(int index, const AnsiString& s) override;
  TObject* GetObject(int index) const override;
  void PutObject(int index, TObject* object) override;
  void Insert(int index, const AnsiString& s) override;
  void Delete(int index) override;
  void Clear() override;
  int Add(const AnsiString& s) override;
  int AddObject(const AnsiString& s, TObject* object) override;
  int IndexOf(const AnsiString& s) const override;
  void Exchange(int index1, int index2) override;

  // In a sorted list: whether s is present, and the index where it is or would go.
  bool Find(const AnsiString& s, int& index) const;
  virtual void Sort();
  virtual void CustomSort(TStringListSortCompare compare);

  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted);
  TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates duplicates) { duplicates_ = duplicates; }
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool caseSensitive);

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

protected:
  void SetUpdateState(bool updating) override;
  int CompareStrings(const AnsiString& a, const AnsiString& b) const override;
  virtual void Changing();
  virtual void Changed();

private:
  struct Item {
    AnsiString text;
    TObject* object = nullptr;
  };
  void insertItem(int index, const AnsiString& s, TObject* object);
  void checkIndex(int index) const;

  std::vector<Item> items_;
  bool sorted_ = false;
  bool caseSensitive_ = false;
  TDuplicates duplicates_ = dupIgnore;
};
