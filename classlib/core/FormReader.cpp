// The form reader: values, properties, components, the references between components and forms,
// and form resources. Its lexer is FormLexer.cpp.
#include "classlib/core/Streaming.h"

#include "classlib/core/Resources.h"
#include "classlib/core/ScopeExit.h"
#include "classlib/core/StreamingInternal.h"

#include <algorithm>
#include <exception>
#include <mutex>

using forms_detail::EFormTokenError;
using forms_detail::hexValue;
using forms_detail::TFormLexer;
using forms_detail::TFormToken;
using forms_detail::TTokenKind;

namespace {

// Deeper nesting of components, lists or collections than this is refused (no form comes near).
constexpr int kMaxDepth = 200;
// Form resources read inside the reading of another (frames whose constructors read their own).
constexpr int kMaxResourceNesting = 32;

// Compares without regard to case for the letters a..z, whatever the locale. The first text is a
// view without an end mark, the second a C string.
bool sameIdent(std::string_view a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  // Both must end together, so "Tru" does not match "True".
  return i == a.size() && !b[i];
}

AnsiString str(std::string_view v) { return AnsiString(std::string(v)); }

// The components read so far by any reader, found by name for references across forms, and the
// references that wait for a form not yet read.
class TRootList : public TComponent {
public:
  // A component itself, without an owner, because that is how it is told when a watched component
  // is freed.
  TRootList() : TComponent(nullptr) {}
  struct Pending {
    TComponent* holder;  // the component whose property it is (watched)
    TPersistent* instance;
    const TPropInfo* prop;
    AnsiString rootName, rest;
  };
  // Guards roots and pending, which readers on all threads share. It is not recursive: code that
  // holds it must not free a watched component, as Notification locks it again.
  std::mutex mutex;
  std::vector<TComponent*> roots;
  std::vector<Pending> pending;

  void Notification(TComponent* component, TOperation operation) override {
    TComponent::Notification(component, operation);
    if (operation != opRemove) return;
    std::lock_guard lock(mutex);  // a component may go on another thread than a reader's
    roots.erase(std::remove(roots.begin(), roots.end(), component), roots.end());
    // Compared by holder, since the instance may be a part of the component, such as a collection
    // item, which sends no notice of its own.
    pending.erase(
        std::remove_if(pending.begin(), pending.end(), [&](const Pending& p) { return p.holder == component; }),
        pending.end());
  }
  void watch(TComponent* c) { FreeNotification(c); }
};

TRootList& rootList() {
  // Made at the first call and not freed, so that components destroyed while the program ends can
  // still report to it.
  static TRootList* list = new TRootList;  // lives as long as the program
  return *list;
}

// Follows a dotted path one owner at a time: "Frame1.Edit1" looks for Frame1 in base, then for
// Edit1 in Frame1. Null if a step is missing; an empty path gives base itself.
TComponent* findPath(TComponent* base, std::string_view path) {
  while (base && !path.empty()) {
    const std::size_t dot = path.find('.');
    base = base->FindComponent(str(path.substr(0, dot)));
    path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
  }
  return base;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The reader's state and grammar
// ---------------------------------------------------------------------------------------------

struct TReader::Impl {
  // A component reference, set once the whole text is read.
  struct Fixup {
    // The object that has the property: the component, or a part of it such as a collection item.
    TPersistent* instance;
    const TPropInfo* prop;
    AnsiString name;
    // The frame or form in which the reference was read. It is kept because the reader's own
    // lookup root has moved on by the time references are resolved.
    TComponent* lookupRoot;
    TComponent* holder;
    int line;
    // The place as text, taken while reading; at the end the list of open components no longer
    // shows it.
    AnsiString path;
  };
  // A component being read, for messages.
  struct Frame {
    AnsiString name;
    bool isInline;
  };

  Impl(TReader* reader, std::string_view text, const AnsiString& sourceName)
      : self(reader), lexer(text), source(sourceName) {}

  // Messages: "Error reading <form.component.property> (<source>, line <n>): <what>".
  AnsiString path() const;
  [[noreturn]] void fail(const AnsiString& what, int atLine) const;
  // Uses the line of the next token. A fault in that token is itself raised by peek with its own
  // line, so the two cannot call each other in a circle.
  [[noreturn]] void fail(const AnsiString& what) { fail(what, peek().line); }
  [[noreturn]] void failAt(const AnsiString& where, int atLine, const AnsiString& what) const;
  // Runs a setter or a class's own code; exceptions other than EReadError name the context.
  template <class F>
  void guarded(F&& f);

  // Tokens, and the grammar's small steps.
  const TFormToken& peek();
  // Returns a copy, as the lexer's current token is replaced by the next one; its text is a view
  // of the source and stays valid.
  TFormToken next();
  bool atSymbol(char c);
  bool atIdent(const char* word);
  void expectSymbol(char c);
  std::string_view expectIdent();
  void expectWord(const char* word);
  // These three words start a component wherever a property name could stand, so a property cannot
  // be called by one of them.
  bool atComponentStart() { return atIdent("object") || atIdent("inherited") || atIdent("inline"); }
  void enter();  // one level deeper (lists, collections, components), within kMaxDepth
  void leave() { --depth; }

  // Values.
  static bool fitsCp1251(std::u16string_view s);
  TValueType nextValue();
  void skipValue();
  std::u16string readStringValue();
  std::int64_t readInt();
  double readFloat();
  std::string readBinary();
  std::uint64_t readSet(const TTypeInfo* setType);

  // Properties and components.
  void readProperties(TPersistent* instance);
  void readProperty(TPersistent* instance);
  void readDefined(TPersistent* obj, std::string_view name);
  void readValue(TPersistent* obj, const TPropInfo* prop);
  void forgetReferencesOf(TCollection* collection);
  void readCollection(TCollection* collection);
  void readPropertyList(TPersistent* instance);
  void readComponent();
  void readData(TComponent* instance);
  void bindField(TComponent* component, int atLine);
  void freeCreated();
  TComponent* holder() const { return currentComponent; }

  // References.
  TComponent* findReference(TComponent* lookupRoot, const AnsiString& name, bool& otherRootMissing,
                            AnsiString& rootName, AnsiString& rest);
  void setReference(const Fixup& f, TComponent* target);
  void resolveFixups();
  void resolvePending(TComponent* root);

  TReader* self;
  TFormLexer lexer;
  AnsiString source;
  int depth = 0;

  // What is read.
  std::vector<TComponent*> created;  // freed on error, last first
  std::vector<TComponent*> loaded;   // told Loaded at the end
  std::vector<Fixup> fixups;

  // Context for messages.
  std::vector<Frame> components;
  // The name shown in messages, not a state the grammar depends on; empty between properties.
  AnsiString property;
  // Must be set before guarded runs, which reports this line, not the line of the next token.
  int propertyLine = 0;
  // The component whose property is being read (the innermost one).
  TComponent* currentComponent = nullptr;

  // A defined property being offered to DefineProperties.
  AnsiString definedName;
  // Set by DefineProperty or DefineBinaryProperty when a name matches, and examined by readDefined
  // afterwards.
  bool definedDone = false;
};

template <class F>
void TReader::Impl::guarded(F&& f) {
  try {
    f();
  } catch (const EReadError&) {
    // It names its place already; wrapping it again would repeat the path in the message.
    throw;
  } catch (const Exception& e) {
    fail(e.Message(), propertyLine);
  } catch (const std::bad_alloc&) {
    throw;
  }
}

// A fault in the tokens is reported with the form, component and property being read.
const TFormToken& TReader::Impl::peek() {
  try {
    return lexer.Peek();
  } catch (const EFormTokenError& e) {
    fail(e.Message(), e.Line());
  }
}

TFormToken TReader::Impl::next() {
  // Reading ahead first lets peek turn a lexer fault into a message with context; Next then hands
  // over the same token.
  peek();
  return lexer.Next();
}

AnsiString TReader::Impl::path() const {
  AnsiString p = self->root_ ? self->root_->Name() : AnsiString();
  for (std::size_t i = 0; i < components.size(); ++i) {
    const bool last = i + 1 == components.size();
    // Names the frames on the way and the innermost component, and leaves out plain containers.
    // For Edit1 in the frame Frame1 on Panel1 of Form1, property Text, the result is
    // "Form1.Frame1.Edit1.Text".
    if ((components[i].isInline || last) && !components[i].name.IsEmpty()) {
      if (!p.IsEmpty()) p += '.';
      p += components[i].name;
    }
  }
  if (!property.IsEmpty()) {
    if (!p.IsEmpty()) p += '.';
    p += property;
  }
  return p;
}

void TReader::Impl::fail(const AnsiString& what, int atLine) const {
  const AnsiString p = path();
  // failAt does not return; the shorter message below is for faults found before a form or
  // component has a name.
  if (!p.IsEmpty()) failAt(p, atLine, what);
  throw EReadError("Error reading (" +
                   (source.IsEmpty() ? Format("line %d", atLine) : Format("%s, line %d", source, atLine)) +
                   "): " + what);
}

bool TReader::Impl::atSymbol(char c) {
  const TFormToken& t = peek();
  return t.kind == TTokenKind::Symbol && t.symbol == c;
}

bool TReader::Impl::atIdent(const char* word) {
  const TFormToken& t = peek();
  return t.kind == TTokenKind::Ident && sameIdent(t.text, word);
}

void TReader::Impl::expectSymbol(char c) {
  if (!atSymbol(c)) fail(Format("'%s' expected", AnsiString(c)));
  next();
}

std::string_view TReader::Impl::expectIdent() {
  if (peek().kind != TTokenKind::Ident) fail("Identifier expected");
  // The view outlives the returned token, because it points into the text being read.
  return next().text;
}

void TReader::Impl::expectWord(const char* word) {
  if (!atIdent(word)) fail(Format("'%s' expected", word));
  next();
}

void TReader::Impl::enter() {
  // Bounds the recursion, so that a deeply nested text ends in a message instead of exhausting the
  // stack.
  if (++depth > kMaxDepth) fail("Nesting too deep");
}

// A string value (the lexer has joined its pieces; a '+' left over has no piece after it).
std::u16string TReader::Impl::readStringValue() {
  if (peek().kind != TTokenKind::String) fail("String expected");
  std::u16string s = next().string;
  if (atSymbol('+')) {
    // Passed before the error, so that the message carries the line where the missing piece should
    // be.
    next();
    fail("String expected");
  }
  return s;
}

// A character fits if converting it to 1251 and back gives the same one; ASCII is accepted without
// converting.
bool TReader::Impl::fitsCp1251(std::u16string_view s) {
  for (char16_t c : s)
    if (c >= 0x80 && Cp1251ToUtf16(Utf16ToCp1251(std::u16string_view(&c, 1))) != std::u16string(1, c)) return false;
  return true;
}

// Classifies the next value without consuming it, so the caller can still read it. End of text and
// symbols that start no value raise the error at the end.
TValueType TReader::Impl::nextValue() {
  const TFormToken& t = peek();
  switch (t.kind) {
    case TTokenKind::Integer:
      // The smallest type that holds the number: 127 is vaInt8, 200 is vaInt16, 70000 is vaInt32.
      if (t.integer >= -128 && t.integer <= 127) return vaInt8;
      if (t.integer >= -32768 && t.integer <= 32767) return vaInt16;
      if (t.integer >= INT32_MIN && t.integer <= INT32_MAX) return vaInt32;
      return vaInt64;
    case TTokenKind::Float: return vaExtended;
    case TTokenKind::String:
      // One character outside 1251 makes the whole text wide; otherwise up to 255 characters make
      // a short string.
      if (!fitsCp1251(t.string)) return vaWString;
      return t.string.size() <= 255 ? vaString : vaLString;
    case TTokenKind::Ident:
      if (sameIdent(t.text, "True")) return vaTrue;
      if (sameIdent(t.text, "False")) return vaFalse;
      if (sameIdent(t.text, "nil")) return vaNil;
      return vaIdent;
    case TTokenKind::Binary: return vaBinary;
    case TTokenKind::Symbol:
      switch (t.symbol) {
        case '(': return vaList;
        // The end of a list, so that a loop over its values can recognise it as a kind of its own.
        case ')': return vaNull;
        case '[': return vaSet;
        case '<': return vaCollection;
        default: break;
      }
      break;
    case TTokenKind::End: break;
  }
  fail("Invalid property value");
}

void TReader::Impl::skipValue() {
  // Lists and collections call this method again for their values, so the depth is limited here as
  // well.
  enter();
  const TValueType t = nextValue();
  switch (t) {
    case vaList:
      // An unclosed list ends in an error from nextValue, which refuses the end of the text.
      next();
      while (!atSymbol(')')) skipValue();
      next();
      break;
    case vaSet:
      next();
      while (!atSymbol(']')) {
        // The elements are passed unchecked, so without this test an unclosed set would loop at
        // the end of the text.
        if (peek().kind == TTokenKind::End) fail("']' expected");
        next();
      }
      next();
      break;
    case vaCollection:
      next();
      while (atIdent("item")) {
        next();
        while (!atIdent("end")) {
          // Stops with an error at the end of the text, which keeps an item without "end" from
          // looping.
          expectIdent();
          expectSymbol('=');
          skipValue();
        }
        next();
      }
      expectSymbol('>');
      break;
    case vaString:
    case vaLString:
    case vaWString: readStringValue(); break;
    // A closing parenthesis where a value should be, not the end of a list being skipped.
    case vaNull: fail("Invalid property value");
    default: next(); break;
  }
  leave();
}

std::int64_t TReader::Impl::readInt() {
  if (peek().kind != TTokenKind::Integer) fail("Integer expected");
  return next().integer;
}

std::string TReader::Impl::readBinary() {
  if (peek().kind != TTokenKind::Binary) fail("Binary value expected");
  // Copied, because the bytes are decoded after the lexer has moved on; the line is that of the
  // opening brace.
  const TFormToken t = next();
  std::string bytes;
  bytes.reserve(t.text.size() / 2);
  // The first digit of a pair, or -1 between pairs. Blanks are skipped even inside a pair: "0A F
  // F" gives the bytes 0A and FF.
  int high = -1;
  for (char c : t.text) {
    if (c == ' ' || c == '\r' || c == '\n' || c == '\t') continue;
    const int v = hexValue(c);
    if (v < 0) fail("Invalid binary value", t.line);
    if (high < 0) {
      high = v;
    } else {
      bytes += static_cast<char>(high * 16 + v);
      high = -1;
    }
  }
  if (high >= 0) fail("Odd number of hexadecimal digits in binary value", t.line);
  return bytes;
}

// Element names in brackets, separated by commas, become a bit mask: elements with the values 0
// and 2 give 1 + 4 = 5. "[]" gives 0, and a name written twice sets the same bit again.
std::uint64_t TReader::Impl::readSet(const TTypeInfo* setType) {
  expectSymbol('[');
  std::uint64_t bits = 0;
  bool first = true;
  while (!atSymbol(']')) {
    if (!first) expectSymbol(',');
    first = false;
    const std::string_view name = expectIdent();
    const int v = GetEnumValue(setType->CompType, str(name));
    // The mask has 64 bits; shifting by more would be undefined.
    if (v < 0 || v >= 64) fail("Invalid set element " + str(name), propertyLine);
    bits |= std::uint64_t{1} << v;
  }
  next();
  return bits;
}

// Stops before a nested component, "end" or anything that is not an identifier, and leaves that
// token for the caller to judge.
void TReader::Impl::readProperties(TPersistent* instance) {
  while (peek().kind == TTokenKind::Ident && !atComponentStart() && !atIdent("end")) readProperty(instance);
}

void TReader::Impl::readProperty(TPersistent* instance) {
  const TFormToken nameTok = next();
  // The whole dotted name, as messages show it; the loop below works on a view of the same text.
  property = str(nameTok.text);
  propertyLine = nameTok.line;
  expectSymbol('=');
  std::string_view rest = nameTok.text;
  TPersistent* obj = instance;
  // Walks a name such as "Font.Color": every segment but the last must lead to an object, in which
  // the next one is looked up. The last segment receives the value.
  while (true) {
    const std::size_t dot = rest.find('.');
    const std::string_view segment = rest.substr(0, dot);
    TClass cls = ClassOf(obj);
    const TPropInfo* prop = cls ? cls->FindProperty(segment) : nullptr;
    if (dot == std::string_view::npos) {
      if (prop) {
        readValue(obj, prop);
      } else {
        // A name without published information is offered to the object's DefineProperties, which
        // can read data that is no ordinary property.
        readDefined(obj, segment);
      }
      break;
    }
    // Of the property kinds, these three hold an object to go on into.
    if (!prop || (prop->Kind() != tkClass && prop->Kind() != tkComponent && prop->Kind() != tkCollection))
      fail("Property " + str(segment) + " does not exist", nameTok.line);
    // Takes the object the property already holds; nothing is created for a dotted name, so an
    // empty property is an error.
    obj = dynamic_cast<TPersistent*>(prop->Access->GetObject(obj));
    if (!obj) fail("Property " + str(segment) + " has no object", nameTok.line);
    rest = rest.substr(dot + 1);
  }
  property = AnsiString();
}

void TReader::Impl::readDefined(TPersistent* obj, std::string_view name) {
  definedName = str(name);
  definedDone = false;
  // The object offers its names through DefineProperty or DefineBinaryProperty, and the one equal
  // to definedName reads the value.
  guarded([&] { obj->DefineProperties(self); });
  const bool done = definedDone;
  definedName = AnsiString();
  definedDone = false;
  if (!done) fail("Property " + str(name) + " does not exist", propertyLine);
}

void TReader::Impl::readValue(TPersistent* obj, const TPropInfo* prop) {
  const TPropAccess& a = *prop->Access;
  const TTypeKind kind = prop->Kind();
  // A collection is filled in place and needs no setter. An object property passes this test and
  // is refused at the end of the switch with a message about the value.
  if (!a.CanWrite() && kind != tkCollection && kind != tkClass)
    fail("Property " + prop->Name + " is read-only", propertyLine);
  switch (kind) {
    case tkInteger:
    case tkInt64: {
      std::int64_t v = 0;
      if (peek().kind == TTokenKind::Ident) {
        const std::string_view ident = next().text;
        // An integer property can have names for values; a name it does not know is an error.
        if (!prop->IdentValue(str(ident), v)) fail("Invalid property value " + str(ident), propertyLine);
      } else {
        v = readInt();
        if (kind == tkInteger) {
          // 32-bit values: -2147483648..4294967295 ($FFFFFFFF keeps its bits).
          if (v < INT32_MIN || v > static_cast<std::int64_t>(UINT32_MAX)) fail("Integer out of range", propertyLine);
          // Going through the unsigned type keeps the bits: 4294967295 becomes -1.
          v = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
        }
      }
      guarded([&] { a.SetOrd(obj, v); });
      break;
    }
    case tkChar:
    case tkWChar: {
      std::int64_t v = 0;
      if (peek().kind == TTokenKind::Integer) {
        v = readInt();
      } else {
        const std::u16string s = readStringValue();
        if (s.size() != 1) fail("Invalid property value", propertyLine);
        // Converted through unsigned char, so that a Cyrillic letter gives 128..255 rather than a
        // negative number and passes the range test below.
        v = kind == tkChar ? static_cast<unsigned char>(Utf16ToCp1251(s)[0]) : s[0];
      }
      if (v < 0 || v > (kind == tkChar ? 255 : 65535)) fail("Invalid property value", propertyLine);
      guarded([&] { a.SetOrd(obj, kind == tkChar ? static_cast<char>(v) : v); });
      break;
    }
    case tkEnumeration: {
      const std::string_view ident = expectIdent();
      // A negative result means that the type has no such name.
      const int v = GetEnumValue(prop->TypeInfo, str(ident));
      if (v < 0) fail("Invalid property value " + str(ident), propertyLine);
      guarded([&] { a.SetOrd(obj, v); });
      break;
    }
    case tkSet: {
      const std::uint64_t bits = readSet(prop->TypeInfo);
      guarded([&] { a.SetOrd(obj, static_cast<std::int64_t>(bits)); });
      break;
    }
    case tkFloat: {
      const double v = readFloat();
      guarded([&] { a.SetFloat(obj, v); });
      break;
    }
    case tkString: {
      const AnsiString v(Utf16ToCp1251(readStringValue()));
      guarded([&] { a.SetStr(obj, v); });
      break;
    }
    case tkWString: {
      const UnicodeString v(readStringValue());
      guarded([&] { a.SetWideStr(obj, v); });
      break;
    }
    case tkComponent: {
      const std::string_view name = expectIdent();
      if (sameIdent(name, "nil")) {
        guarded([&] { a.SetObject(obj, nullptr); });
      } else {
        // The target may stand further down in the text or in another form, so the reference waits
        // until the whole text is read. nil needs no target and is set at once.
        fixups.push_back({obj, prop, str(name), self->lookupRoot_, holder(), propertyLine, path()});
      }
      break;
    }
    case tkCollection: {
      auto* collection = dynamic_cast<TCollection*>(a.GetObject(obj));
      if (!collection) fail("Property " + prop->Name + " has no object", propertyLine);
      readCollection(collection);
      break;
    }
    case tkMethod: {
      const std::string_view name = expectIdent();
      if (sameIdent(name, "nil")) {
        guarded([&] { a.SetMethod(obj, TMethodValue()); });
        break;
      }
      // Event handlers are looked up in the class of the root, also for components inside a frame,
      // and bound to that root.
      TComponent* target = self->root_;
      TClass cls = ClassOf(target);
      const TMethodInfo* m = cls ? cls->FindMethod(name) : nullptr;
      if (!m) fail("Method " + str(name) + " not found in " + (cls ? cls->ClassName() : AnsiString("?")), propertyLine);
      // Calling a method through an event with other parameters would be undefined, so the
      // signatures must be equal.
      if (*m->Signature != *prop->TypeInfo->Signature)
        fail("Method " + str(name) + " does not match the event " + prop->Name, propertyLine);
      const TMethodValue v = m->BindTo(target);
      guarded([&] { a.SetMethod(obj, v); });
      break;
    }
    // An object cannot be written as one value; its parts are set through dotted names.
    case tkClass:
    case tkUnknown: fail("Invalid property value", propertyLine);
  }
}

double TReader::Impl::readFloat() {
  const TFormToken& t = peek();
  // A whole number is accepted for a float property: "Width = 3" reads as 3.0.
  if (t.kind == TTokenKind::Integer) return static_cast<double>(next().integer);
  if (t.kind != TTokenKind::Float) fail("Float expected");
  return next().number;
}

// References waiting to be set on items that are about to be freed are dropped with them.
void TReader::Impl::forgetReferencesOf(TCollection* collection) {
  if (collection->Count() == 0) return;
  auto isItem = [&](const TPersistent* instance) {
    for (int i = 0; i < collection->Count(); ++i)
      if (collection->Items(i) == instance) return true;
    return false;
  };
  // Without this, resolveFixups would later set properties through pointers to freed items.
  std::erase_if(fixups, [&](const Fixup& f) { return isItem(f.instance); });
  TRootList& list = rootList();
  std::lock_guard lock(list.mutex);
  // The same for references that an earlier read left waiting for another form.
  std::erase_if(list.pending, [&](const TRootList::Pending& p) { return isItem(p.instance); });
}

void TReader::Impl::readCollection(TCollection* collection) {
  enter();
  expectSymbol('<');
  const AnsiString saved = property;
  collection->BeginUpdate();
  {
    // Runs on an exception too, so a fault inside the items does not leave the collection in its
    // updating state.
    const TScopeExit endUpdate([&] { collection->EndUpdate(); });
    forgetReferencesOf(collection);
    // The items in the text replace those there before, such as items from an ancestor's form;
    // they are not merged.
    collection->Clear();
    int index = 0;
    while (atIdent("item")) {
      next();
      TCollectionItem* item = collection->Add();
      // Items are numbered from 0 in messages: the second one of Columns is "Columns[1]".
      property = saved + Format("[%d]", index++);
      const AnsiString itemPath = property;
      while (!atIdent("end")) {
        if (peek().kind != TTokenKind::Ident) fail("'end' expected");
        readProperty(item);
        // readProperty leaves the name empty, so the item's own name is put back for faults found
        // between its properties.
        property = itemPath;
      }
      next();
    }
    property = saved;
    expectSymbol('>');
  }
  leave();
}

// Reads the same form as a collection with exactly one item, but sets the properties on the given
// object instead of adding an item.
void TReader::Impl::readPropertyList(TPersistent* instance) {
  enter();
  expectSymbol('<');
  expectWord("item");
  const AnsiString saved = property;
  while (!atIdent("end")) {
    if (peek().kind != TTokenKind::Ident) fail("'end' expected");
    readProperty(instance);
    property = saved;
  }
  next();
  expectSymbol('>');
  leave();
}

// object|inherited|inline Name: TClass ... end, under the reader's owner and parent.
void TReader::Impl::readComponent() {
  enter();
  const TFormToken keyword = next();
  const bool isInherited = sameIdent(keyword.text, "inherited");
  const bool isInline = sameIdent(keyword.text, "inline");
  std::string_view name = expectIdent(), className;
  if (atSymbol(':')) {
    next();
    className = expectIdent();
  } else {
    // A single identifier is the class; the component then has no name, and neither a field nor an
    // ancestor is looked up for it.
    className = name;
    name = {};
  }
  components.push_back({str(name), isInline});
  TComponent* owner = self->owner_;
  // "inherited" and "inline" may continue a component that the owner has already, while "object"
  // creates a new one even if the name exists.
  TComponent* existing =
      name.empty() || !owner || !(isInherited || isInline) ? nullptr : owner->FindComponent(str(name));
  TComponent* instance = nullptr;
  // "inherited" without such a component is an error; "inline" goes on and creates the frame.
  if (isInherited && !existing) fail("Ancestor for '" + str(name) + "' not found", keyword.line);
  if (existing) {
    bool matches = false;
    // The class in the text may be the component's own or one of its ancestors.
    for (TClass c = ClassOf(existing); c && !matches; c = c->ClassParent())
      matches = SameText(c->ClassName(), str(className));
    if (!matches) fail("Class " + str(className) + " does not match the class of " + existing->Name(), keyword.line);
    instance = existing;
  } else {
    TClass cls = GetClass(str(className));
    if (!cls) fail("Class " + str(className) + " not found", keyword.line);
    if (!cls->Create) fail("Class " + str(className) + " cannot be created", keyword.line);
    propertyLine = keyword.line;
    guarded([&] { instance = cls->Create(owner); });
    // Noted at once, before the name is set, so that an error in SetName still frees the
    // component.
    created.push_back(instance);
    propertyLine = keyword.line;
    if (!name.empty()) guarded([&] { instance->SetName(str(name)); });
    if (isInline) instance->SetInline(true);
  }
  bindField(instance, keyword.line);
  // The same component can come up twice in one text; it enters the loading state, and is later
  // told Loaded, once.
  if (std::find(loaded.begin(), loaded.end(), instance) == loaded.end()) {
    instance->Loading();
    loaded.push_back(instance);
  }
  instance->SetReading(true);
  if (instance->HasParent() && self->parent_) {
    propertyLine = keyword.line;
    TComponent* parent = self->parent_;
    // Looks up the chain of parents for the component itself. An inherited component could
    // otherwise be placed under its own child and close a circle.
    for (TComponent* p = parent; p; p = p->GetParentComponent())
      if (p == instance) fail("Component " + instance->Name() + " cannot be placed in itself", keyword.line);
    guarded([&] { instance->SetParentComponent(parent); });
  }
  TComponent* savedCurrent = currentComponent;
  TComponent* savedLookup = self->lookupRoot_;
  currentComponent = instance;
  // Inside a frame, names are looked up in that frame first, so that two frames of one class can
  // both have an Edit1.
  if (instance->ComponentState().Contains(csInline)) self->lookupRoot_ = instance;
  // Has to read up to and including the component's "end", as ReadData does; the code after it
  // expects the next component or the parent's end.
  instance->ReadState(self);
  // Reading ends here, but Loaded waits until the whole text is read and the references are set.
  instance->SetReading(false);
  currentComponent = savedCurrent;
  self->lookupRoot_ = savedLookup;
  components.pop_back();
  leave();
}

// Frees what this read created, last first; a surviving owner's field no longer points there.
void TReader::Impl::freeCreated() {
  // A component is created after its owner, so going backwards frees the owned ones first. In the
  // other order an owner would free them and the list would still point to them.
  for (auto it = created.rbegin(); it != created.rend(); ++it) {
    TComponent* owner = (*it)->Owner();
    TClass cls = owner ? ClassOf(owner) : nullptr;
    // Clears the field that bindField set, because an owner that existed before the read lives on.
    if (const TFieldInfo* field = cls && !(*it)->Name().IsEmpty() ? cls->FindField((*it)->Name().View()) : nullptr)
      field->Assign(owner, nullptr);
    delete *it;
  }
  created.clear();
}

// Points the owner's published field of the component's name at it.
void TReader::Impl::bindField(TComponent* component, int atLine) {
  TComponent* owner = component->Owner();
  TClass cls = owner ? ClassOf(owner) : nullptr;
  // A component without a name, or a class without a field of that name, is no error; the
  // component is then reached through its owner alone.
  const TFieldInfo* field = cls && !component->Name().IsEmpty() ? cls->FindField(component->Name().View()) : nullptr;
  // A refusal means that the field is declared with a class the component does not have.
  if (field && !field->Assign(owner, component))
    fail("Field " + field->Name + " of " + cls->ClassName() + " cannot hold a " + ClassOf(component)->ClassName(),
         atLine);
}

void TReader::Impl::readData(TComponent* instance) {
  TComponent* savedCurrent = currentComponent;
  currentComponent = instance;
  // The component's own properties come before its children in the text, so they are set when the
  // children are created.
  readProperties(instance);
  TComponent* savedOwner = self->owner_;
  TComponent* savedParent = self->parent_;
  // A frame can own its children itself; a component that names no owner for them leaves them to
  // the root.
  TComponent* childOwner = instance->GetChildOwner();
  self->owner_ = childOwner ? childOwner : self->root_;
  self->parent_ = instance->GetChildParent();
  while (atComponentStart()) readComponent();
  self->owner_ = savedOwner;
  self->parent_ = savedParent;
  currentComponent = savedCurrent;
  // After the children only "end" may follow. A property placed behind a child component gets the
  // message that "end" was expected.
  if (!atIdent("end")) {
    if (peek().kind == TTokenKind::End) fail("'end' expected");
    fail(peek().kind == TTokenKind::Ident ? AnsiString("'end' expected") : AnsiString("Property name expected"));
  }
  next();
}

TComponent* TReader::Impl::findReference(TComponent* lookupRoot, const AnsiString& name, bool& otherRootMissing,
                                         AnsiString& rootName, AnsiString& rest) {
  otherRootMissing = false;
  const std::string_view n = name.View();
  // The innermost frame has precedence over the form. In either one the name may be that of the
  // root itself or a path below it.
  for (TComponent* base : {lookupRoot, self->root_}) {
    if (!base) continue;
    if (SameText(base->Name(), name)) return base;
    if (TComponent* c = findPath(base, n)) return c;
  }
  const std::size_t dot = n.find('.');
  // A name without a dot cannot mean a component of another form, so the search ends here.
  if (dot == std::string_view::npos) return nullptr;
  // "Data1.Query1" is split into the form Data1 and the path Query1 inside it.
  rootName = str(n.substr(0, dot));
  rest = str(n.substr(dot + 1));
  // A path that starts in this form (or frame) ends here, found or not; only the name of
  // another form waits for that form.
  for (TComponent* base : {lookupRoot, self->root_}) {
    if (!base) continue;
    if (SameText(base->Name(), rootName)) return findPath(base, rest.View());
    // The first part exists here, so the missing remainder is an error in this form and not a
    // reason to wait for another one.
    if (base->FindComponent(rootName)) return nullptr;
  }
  TRootList& list = rootList();
  std::lock_guard lock(list.mutex);
  for (TComponent* r : list.roots)
    if (SameText(r->Name(), rootName)) return findPath(r, rest.View());
  // The caller puts the reference on the waiting list; a null result without this flag is reported
  // as not found.
  otherRootMissing = true;
  return nullptr;
}

void TReader::Impl::failAt(const AnsiString& where, int atLine, const AnsiString& what) const {
  throw EReadError("Error reading " + where + " (" +
                   (source.IsEmpty() ? Format("line %d", atLine) : Format("%s, line %d", source, atLine)) +
                   "): " + what);
}

void TReader::Impl::setReference(const Fixup& f, TComponent* target) {
  // ClassType is empty for a property whose class is not declared; the target is then set without
  // a test.
  TClass declared = f.prop->TypeInfo->ClassType ? f.prop->TypeInfo->ClassType() : nullptr;
  if (declared && !declared->IsInstance(target))
    failAt(f.path, f.line,
           "Invalid property value " + target->Name() + ": a " + declared->ClassName() + " is expected");
  try {
    f.prop->Access->SetObject(f.instance, target);
  } catch (const Exception& e) {
    // Names the place stored with the reference, as the reader is past the text it came from.
    failAt(f.path, f.line, e.Message());
  }
}

void TReader::Impl::resolveFixups() {
  for (const Fixup& f : fixups) {
    property = AnsiString();
    propertyLine = f.line;
    bool missingRoot = false;
    AnsiString rootName, rest;
    TComponent* target = findReference(f.lookupRoot, f.name, missingRoot, rootName, rest);
    if (target) {
      setReference(f, target);
      continue;
    }
    if (missingRoot) {
      TRootList& list = rootList();
      std::lock_guard lock(list.mutex);
      // Waits for a form of that name to be read. The holder is watched, so that the entry
      // disappears if the component is freed first.
      list.pending.push_back({f.holder, f.instance, f.prop, rootName, rest});
      list.watch(f.holder);
      continue;
    }
    failAt(f.path, f.line, "Component " + f.name + " not found");
  }
  fixups.clear();
}

// References from forms read earlier to the root just read.
void TReader::Impl::resolvePending(TComponent* root) {
  TRootList& list = rootList();
  std::vector<TRootList::Pending> ready;
  {
    std::lock_guard lock(list.mutex);
    // Moves the entries for this root to the end and keeps the order of the rest, so that one cut
    // separates both groups.
    auto split = std::stable_partition(list.pending.begin(), list.pending.end(), [&](const TRootList::Pending& p) {
      return !SameText(p.rootName, root->Name());
    });
    ready.assign(split, list.pending.end());
    list.pending.erase(split, list.pending.end());
    // A form is read once for each class of its ancestry that has a resource, but must be listed
    // and watched once.
    if (std::find(list.roots.begin(), list.roots.end(), root) == list.roots.end()) {
      list.roots.push_back(root);
      list.watch(root);
    }
  }
  // Done after the lock is released, because a setter may run code that frees a component, and
  // Notification would then lock the same mutex.
  for (const TRootList::Pending& p : ready) {
    TComponent* target = findPath(root, p.rest.View());
    TClass declared = p.prop->TypeInfo->ClassType ? p.prop->TypeInfo->ClassType() : nullptr;
    // An entry whose path leads nowhere or to a component of another class is dropped without a
    // message; it has left the waiting list by now.
    if (target && (!declared || declared->IsInstance(target))) p.prop->Access->SetObject(p.instance, target);
  }
}

// ---------------------------------------------------------------------------------------------
// TReader
// ---------------------------------------------------------------------------------------------

TReader::TReader(std::string_view text, const AnsiString& sourceName)
    : impl_(std::make_unique<Impl>(this, text, sourceName)) {}

// Defined here because the unique pointer can destroy Impl only where that type is complete.
TReader::~TReader() = default;

namespace {

// Takes the components out of the reading state and calls their Loaded; returns the first
// exception a Loaded raised (the others are dropped).
std::exception_ptr finishLoading(const std::vector<TComponent*>& components) {
  std::exception_ptr first;
  for (TComponent* c : components) {
    // Needed after an error, when the reading of a component may have stopped halfway.
    c->SetReading(false);
    try {
      c->Loaded();
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  return first;
}

}  // namespace

int TReader::Line() const { return impl_->peek().line; }

void TReader::Error(const AnsiString& message) { impl_->fail(message); }

// Reads one whole text into the given root, or into a new one created from the registered class if
// root is null. Properties and components come first, then the references, then Loaded for all; an
// error before that frees what was created and raises again.
TComponent* TReader::ReadRootComponent(TComponent* root, TComponent* owner) {
  Impl& d = *impl_;
  try {
    if (!d.atComponentStart()) d.fail("'object' expected");
    const TFormToken keyword = d.next();
    std::string_view name = d.expectIdent(), className;
    if (d.atSymbol(':')) {
      d.next();
      className = d.expectIdent();
    } else {
      className = name;
      name = {};
    }
    if (!root) {
      TClass cls = GetClass(str(className));
      if (!cls) d.fail("Class " + str(className) + " not found", keyword.line);
      if (!cls->Create) d.fail("Class " + str(className) + " cannot be created", keyword.line);
      d.guarded([&] { root = cls->Create(owner); });
      d.created.push_back(root);
    } else {
      bool matches = false;
      // The text may name an ancestor of the root's class, which InitInheritedComponent relies on
      // when it reads the ancestors' forms into one instance.
      for (TClass c = ClassOf(root); c && !matches; c = c->ClassParent())
        matches = SameText(c->ClassName(), str(className));
      if (!matches)
        d.fail("Form class " + str(className) + " does not match " +
                   (ClassOf(root) ? ClassOf(root)->ClassName() : root->ClassName()),
               keyword.line);
    }
    // From here on messages can name the form, and owners and references can fall back on it.
    root_ = lookupRoot_ = root;
    root->Loading();
    d.loaded.push_back(root);
    root->SetReading(true);
    if (!name.empty() && !SameText(root->Name(), str(name))) {
      // Another component of the same owner may have the name (a frame created twice): the
      // second gets Name_1, Name_2, ...
      AnsiString unique = str(name);
      for (int n = 1;
           root->Owner() && root->Owner()->FindComponent(unique) && root->Owner()->FindComponent(unique) != root; ++n)
        unique = str(name) + Format("_%d", n);
      d.propertyLine = keyword.line;
      d.guarded([&] { root->SetName(unique); });
    }
    root->ReadState(this);
    if (d.peek().kind != TTokenKind::End) d.fail("End of text expected");
    root->SetReading(false);
    // Now that every component of the text exists, a reference can point forwards as well as back.
    d.resolveFixups();
  } catch (...) {
    // Free what this read created, last first (with what they own, such as the components of
    // a frame); leave what existed out of the loading state.
    std::vector<TComponent*> survivors;
    for (TComponent* c : d.loaded) {
      bool doomed = false;
      // A component goes if it or any of its owners was created by this read; the rest must be
      // told Loaded below.
      for (TComponent* o = c; o && !doomed; o = o->Owner())
        doomed = std::find(d.created.begin(), d.created.end(), o) != d.created.end();
      if (!doomed) survivors.push_back(c);
    }
    d.freeCreated();
    // The read's own error is the one reported, whatever a survivor's Loaded says.
    finishLoading(survivors);
    throw;
  }
  // Outside the try block, since the read has succeeded. Forms read earlier thus get their
  // references to this root before its Loaded runs.
  d.resolvePending(root);
  // Every component finishes loading, even after one of them has raised; a component that
  // cannot finish loading then takes what this read created with it.
  if (std::exception_ptr error = finishLoading(d.loaded)) {
    d.freeCreated();
    std::rethrow_exception(error);
  }
  return root;
}

void TReader::ReadData(TComponent* instance) { impl_->readData(instance); }

TValueType TReader::NextValue() { return impl_->nextValue(); }

// For a list, set or collection just the opening symbol is consumed, so that the caller can go on
// with the contents; any other value is passed as a whole.
TValueType TReader::ReadValue() {
  const TValueType t = impl_->nextValue();
  switch (t) {
    case vaList:
    case vaNull:
    case vaSet:
    case vaCollection: impl_->next(); break;
    default: impl_->skipValue(); break;
  }
  return t;
}

void TReader::SkipValue() { impl_->skipValue(); }
bool TReader::EndOfList() { return impl_->atSymbol(')'); }
void TReader::ReadListBegin() {
  // Counts one level that ReadListEnd takes off again, so the two must be called in pairs.
  impl_->enter();
  impl_->expectSymbol('(');
}
void TReader::ReadListEnd() {
  impl_->expectSymbol(')');
  impl_->leave();
}

bool TReader::ReadBoolean() {
  const TValueType t = impl_->nextValue();
  if (t != vaTrue && t != vaFalse) impl_->fail("Boolean expected");
  impl_->next();
  return t == vaTrue;
}

int TReader::ReadInteger() {
  const std::int64_t v = impl_->readInt();
  // Stricter than an integer property: $FFFFFFFF is 4294967295 here and raises instead of becoming
  // -1.
  if (v < INT32_MIN || v > INT32_MAX) impl_->fail("Integer out of range");
  return static_cast<int>(v);
}

std::int64_t TReader::ReadInt64() { return impl_->readInt(); }
double TReader::ReadFloat() { return impl_->readFloat(); }

char TReader::ReadChar() {
  const AnsiString s = ReadString();
  if (s.Length() != 1) impl_->fail("Character expected");
  return s[1];
}

AnsiString TReader::ReadString() { return AnsiString(Utf16ToCp1251(impl_->readStringValue())); }
UnicodeString TReader::ReadWideString() { return UnicodeString(impl_->readStringValue()); }
AnsiString TReader::ReadIdent() { return str(impl_->expectIdent()); }
std::uint64_t TReader::ReadSet(const TTypeInfo* setType) { return impl_->readSet(setType); }
std::string TReader::ReadBinary() { return impl_->readBinary(); }
void TReader::ReadCollection(TCollection* collection) { impl_->readCollection(collection); }
void TReader::ReadPropertyList(TPersistent* instance) { impl_->readPropertyList(instance); }

void TReader::DefineProperty(const AnsiString& name, const TReaderProc& readData, const TWriterProc&, bool) {
  Impl& d = *impl_;
  // The object offers all its names; the one being read is taken, once. A name without a reading
  // procedure is passed over and ends as "does not exist".
  if (d.definedDone || !readData || !SameText(name, d.definedName)) return;
  // Marked before the procedure runs, so that a second offer of the same name does not try to read
  // the value again.
  d.definedDone = true;
  d.guarded([&] { readData(this); });
}

void TReader::DefineBinaryProperty(const AnsiString& name, const TStreamProc& readData, const TStreamProc&, bool) {
  Impl& d = *impl_;
  if (d.definedDone || !readData || !SameText(name, d.definedName)) return;
  d.definedDone = true;
  const std::string bytes = d.readBinary();
  TMemoryStream stream;
  if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<int>(bytes.size()));
  // Writing left the position at the end, where the procedure would find nothing to read.
  stream.SetPosition(0);
  d.guarded([&] { readData(&stream); });
}

// ---------------------------------------------------------------------------------------------
// Whole forms and form resources
// ---------------------------------------------------------------------------------------------

TComponent* ReadComponentText(std::string_view text, TComponent* root, TComponent* owner,
                              const AnsiString& sourceName) {
  TReader reader(text, sourceName);
  return reader.ReadRootComponent(root, owner);
}

TComponent* ReadComponentRes(const AnsiString& resName, TComponent* instance) {
  // A view of the resource's bytes, which have to stay in place until the read is over.
  std::string_view text;
  if (!FindResourceBytes(TResourceType::RCData, resName, text))
    throw EResNotFound("Resource " + resName + " not found");
  return ReadComponentText(text, instance, nullptr, resName);
}

bool InitInheritedComponent(TComponent* instance, TClass rootAncestor, bool required) {
  // A form file that places its own frame inside itself would construct frames without end.
  static thread_local int nesting = 0;
  if (nesting >= kMaxResourceNesting)
    throw EReadError("Error reading " + instance->ClassName() + ": form resources nest too deeply");
  ++nesting;
  // Lowers the count on the way out, also by an exception; declared after the count is raised, so
  // the two match.
  struct Leave {
    ~Leave() { --nesting; }
  } leave;
  std::vector<TClass> chain;
  // Collects the classes from the instance's own up to rootAncestor, which is not included.
  for (TClass c = ClassOf(instance); c && c != rootAncestor; c = c->ClassParent()) chain.push_back(c);
  bool found = false;
  // Goes from the oldest class to the newest, because a descendant's form says "inherited" of
  // components that the ancestor's form must have created.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const AnsiString name = UpperCase((*it)->ClassName());
    std::string_view text;
    // A class without a form of its own adds nothing and is skipped.
    if (!FindResourceBytes(TResourceType::RCData, name, text)) continue;
    ReadComponentText(text, instance, nullptr, name);
    found = true;
  }
  // What the class laid out is written back as inherited.
  if (found)
    for (int i = 0; i < instance->ComponentCount(); ++i) instance->Components(i)->SetAncestor(true);
  if (!found && required)
    throw EResNotFound("Resource " +
                       UpperCase(ClassOf(instance) ? ClassOf(instance)->ClassName() : instance->ClassName()) +
                       " not found");
  return found;
}
