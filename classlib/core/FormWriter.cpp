// The form writer: components, their stored properties and DefineProperties values, as form text.
#include "classlib/core/Streaming.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

// Builds the form text in one string, out_, by walking a component tree from its root.
// writeComponent writes the header line and the closing end and hands the component this writer
// through WriteState; WriteData writes the properties and then recurses into the children. Layout
// is shared state: newLine indents by indent_ plus listDepth_, and valueStarted_ tells beginValue
// whether the coming value belongs on the line of its property name. So beginProperty comes before
// the Write call for a value, and each raised depth has to be lowered again.
TWriter::TWriter() = default;
TWriter::~TWriter() = default;

void TWriter::newLine() {
  // Starts a line rather than ending one, so text is appended after it. With indent_ 1 and
  // listDepth_ 1 the new line opens with 4 blanks.
  out_ += "\r\n";
  out_.append(static_cast<std::size_t>(2 * (indent_ + listDepth_)), ' ');
}

void TWriter::beginProperty(const AnsiString& name) {
  newLine();
  out_ += name.View();
  out_ += " = ";
  // Consumed by the next beginValue, which then stays on this line instead of starting a new one.
  valueStarted_ = true;
}

// Values inside a list go one to a line; a property's own value follows its name.
void TWriter::beginValue() {
  // Only the first value after the name takes this path. In a list that is the opening bracket, so
  // the elements that follow find the flag cleared and get lines of their own.
  if (valueStarted_) {
    valueStarted_ = false;
    return;
  }
  if (listDepth_ > 0) newLine();
}

void TWriter::WriteRootComponent(TComponent* root) {
  // root_ stays fixed for the whole run, while lookupRoot_ moves to an inline frame while its
  // children are written.
  root_ = lookupRoot_ = root;
  const char* keyword = root->ComponentState().Contains(csInline) ? "inline" : "object";
  writeComponent(root, keyword);
  out_ += "\r\n";
  // writeComponent starts with newLine, which leaves an empty first line in a fresh writer; it is
  // cut here, once the text is complete.
  if (out_.compare(0, 2, "\r\n") == 0) out_.erase(0, 2);
}

void TWriter::writeComponent(TComponent* component, const char* keyword) {
  // A GetChildren that lists a component inside itself would never end.
  if (std::find(writing_.begin(), writing_.end(), component) != writing_.end())
    throw EWriteError("Component " + component->Name() + " is listed inside itself");
  // Holds the chain of components now being written, outermost first. A component leaves it when
  // its end is written, so the check above finds ancestors only, not siblings already done.
  writing_.push_back(component);
  newLine();
  out_ += keyword;
  out_ += ' ';
  // An unnamed component gets its class name alone, without the colon.
  if (!component->Name().IsEmpty()) {
    out_ += component->Name().View();
    out_ += ": ";
  }
  TClass cls = ClassOf(component);
  out_ += (cls ? cls->ClassName() : component->ClassName()).View();
  ++indent_;
  component->SetReading(false);
  component->WriteState(this);
  --indent_;
  newLine();
  out_ += "end";
  writing_.pop_back();
}

void TWriter::WriteData(TComponent* instance) {
  writeProperties(instance, AnsiString());
  // A frame placed on a form lists its own components, which stand in its form file already.
  const bool isInline = instance->ComponentState().Contains(csInline) && instance != root_;
  // References among a frame's own components are named from the frame, so the frame becomes the
  // lookup root while its children are written. Its own properties are written before the switch
  // and still use the outer one.
  TComponent* savedLookup = lookupRoot_;
  if (isInline) lookupRoot_ = instance;
  // An inline component is asked for the children that belong to it; others are asked for those
  // that belong to the root being written.
  TComponent* childRoot = instance->ComponentState().Contains(csInline) ? instance : root_;
  instance->GetChildren(TComponent::TGetChildProc::FromFunction([&](TComponent* child) {
                          const TComponentState state = child->ComponentState();
                          // csInline is tested first, so an inherited frame is written as inline,
                          // not as inherited.
                          writeComponent(child, state.Contains(csInline)     ? "inline"
                                                : state.Contains(csAncestor) ? "inherited"
                                                                             : "object");
                        }),
                        childRoot);
  lookupRoot_ = savedLookup;
}

// Writes the properties of one object, with prefix in front of each name. Sub-objects come back
// here with a longer prefix, so they appear as dotted names and not as blocks of their own.
void TWriter::writeProperties(TPersistent* instance, const AnsiString& prefix) {
  TClass cls = ClassOf(instance);
  if (cls)
    for (const TPropInfo* prop : cls->Properties()) writeProperty(instance, prop, prefix);
  // DefineProperty takes no prefix argument and reads prefix_ instead. A DefineProperties that
  // writes a collection comes back into this method for the items, so the old value is restored
  // afterwards.
  const AnsiString saved = prefix_;
  prefix_ = prefix;
  instance->DefineProperties(this);
  prefix_ = saved;
}

namespace {

// The name of target as seen from lookupRoot (Edit1, Frame1.Edit1, OtherForm.Edit1), or empty.
AnsiString referenceName(TComponent* target, TComponent* lookupRoot, TComponent* root) {
  // A reference to the form or frame itself is its bare name, without its owners.
  if (target == lookupRoot || target == root) return target->Name();
  AnsiString path;
  // Climbs the owners and puts each name in front. For Edit1 in Frame1 on the root, the path goes
  // from Edit1 to Frame1.Edit1 and stops there, as the owner of Frame1 is the root. With Frame1 as
  // lookup root it stops at Edit1.
  for (TComponent* c = target; c; c = c->Owner()) {
    // A path with a nameless step could not be looked up, so the result is empty and the caller
    // leaves the property out.
    if (c->Name().IsEmpty()) return {};
    path = path.IsEmpty() ? c->Name() : c->Name() + "." + path;
    if (c->Owner() == lookupRoot || c->Owner() == root) return path;
  }
  return path;  // a component of another form: Form.Component
}

}  // namespace

void TWriter::writeProperty(TPersistent* instance, const TPropInfo* prop, const AnsiString& prefix) {
  const TPropAccess& a = *prop->Access;
  const AnsiString name = prefix + prop->Name;
  // A StoredProc, when there is one, decides alone; StoredConst counts only without it.
  if (prop->StoredProc ? !prop->StoredProc(instance) : !prop->StoredConst) return;
  switch (prop->Kind()) {
    case tkClass: {
      // The object itself gets no line, only its properties do: prefix Font. and property Size
      // give Font.Size. This comes before the CanWrite test below, so a read-only property holding
      // an object is still written through.
      auto* sub = dynamic_cast<TPersistent*>(a.GetObject(instance));
      if (sub) writeProperties(sub, name + ".");
      return;
    }
    case tkCollection: {
      auto* collection = dynamic_cast<TCollection*>(a.GetObject(instance));
      if (!collection || collection->Count() == 0) return;
      beginProperty(name);
      WriteCollection(collection);
      return;
    }
    case tkComponent: {
      auto* target = dynamic_cast<TComponent*>(a.GetObject(instance));
      if (!target) return;
      auto* self = dynamic_cast<TComponent*>(instance);
      // A subcomponent owned by this instance is written in place, property by property, like a
      // plain sub-object. Any other component is written as a reference by name.
      if (target->Owner() == self && target->ComponentStyle().Contains(csSubComponent)) {
        writeProperties(target, name + ".");
        return;
      }
      if (!a.CanWrite()) return;
      const AnsiString ref = referenceName(target, lookupRoot_, root_);
      if (ref.IsEmpty()) return;
      beginProperty(name);
      WriteIdent(ref);
      return;
    }
    case tkMethod: {
      const TMethodValue value = a.GetMethod(instance);
      TClass cls = ClassOf(root_);
      // A handler is stored by its method name, looked up in the class of the root. One that is
      // not found there has no name to write and is left out.
      const TMethodInfo* m = cls ? cls->FindMethodOf(root_, value) : nullptr;
      if (!m) return;
      beginProperty(name);
      WriteIdent(m->Name);
      return;
    }
    default: break;
  }
  // Applies to the simple kinds only; the object, collection, reference and method cases have
  // returned by now.
  if (!a.CanWrite() || prop->IsDefaultValue(instance)) return;
  beginProperty(name);
  switch (prop->Kind()) {
    case tkInteger:
    case tkInt64: {
      const std::int64_t v = a.GetOrd(instance);
      // A number that has an identifier for this property is written as that word, otherwise in
      // decimal.
      if (const char* ident = prop->IdentOf(v)) WriteIdent(ident);
      else WriteInteger(v);
      break;
    }
    case tkChar: WriteChar(static_cast<char>(a.GetOrd(instance))); break;
    case tkWChar: WriteWideString(UnicodeString(std::u16string(1, static_cast<char16_t>(a.GetOrd(instance))))); break;
    case tkEnumeration: WriteIdent(GetEnumName(prop->TypeInfo, a.GetOrd(instance))); break;
    case tkSet: WriteSet(prop->TypeInfo, static_cast<std::uint64_t>(a.GetOrd(instance))); break;
    case tkFloat: WriteFloat(a.GetFloat(instance)); break;
    case tkString: WriteString(a.GetStr(instance)); break;
    case tkWString: WriteWideString(a.GetWideStr(instance)); break;
    default: break;
  }
}

void TWriter::WriteBoolean(bool value) { WriteIdent(value ? "True" : "False"); }

void TWriter::WriteInteger(std::int64_t value) {
  beginValue();
  out_ += std::to_string(value);
}

void TWriter::WriteFloat(double value) {
  // Checked before any output: to_chars would give inf or nan, which the step below would turn
  // into text such as inf.0.
  if (!std::isfinite(value)) throw EWriteError("Invalid floating-point value");
  beginValue();
  char buffer[64];
  // Without a format or precision, to_chars gives the shortest text that reads back as the same
  // double, well within 64 characters.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, end);
  // Always a float in the text: 1.0, not 1.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  out_ += text;
}

void TWriter::WriteChar(char value) { WriteString(AnsiString(value)); }

void TWriter::WriteString(const AnsiString& value) {
  beginValue();
  // The bytes are Windows-1251, so a Cyrillic letter is written by its Unicode number: byte 0xC0
  // becomes #1040.
  writeStringValue(Cp1251ToUtf16(value.View()));
}

void TWriter::WriteWideString(const UnicodeString& value) {
  beginValue();
  writeStringValue(value.View());
}

// Printable ASCII in quotes, everything else as #nnn; long strings continue on the next line.
void TWriter::writeStringValue(std::u16string_view text) {
  if (text.empty()) {
    out_ += "''";
    return;
  }
  // Tells whether a quoted run is open. Runs and codes follow each other without a separator: a,
  // tab, b becomes 'a'#9'b'.
  bool quoted = false;
  // The limit counts the whole line, with the indent and the property name already on it.
  std::size_t lineStart = out_.rfind('\n');
  lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The test i > 0 keeps a piece of text in front of the plus sign, even when the name alone has
    // filled the line.
    if (out_.size() - lineStart > 100 && i > 0) {
      if (quoted) out_ += '\'';
      quoted = false;
      out_ += " +";
      // Raised for this one line, so that the continuation stands one level deeper than the
      // property.
      ++listDepth_;
      newLine();
      --listDepth_;
      lineStart = out_.rfind('\n') + 1;
    }
    const char16_t c = text[i];
    if (c >= 32 && c < 127) {
      if (!quoted) out_ += '\'';
      quoted = true;
      out_ += static_cast<char>(c);
      // A quote inside the text is doubled: It's becomes 'It''s'.
      if (c == '\'') out_ += '\'';
    } else {
      if (quoted) out_ += '\'';
      quoted = false;
      out_ += '#';
      out_ += std::to_string(static_cast<unsigned>(c));
    }
  }
  if (quoted) out_ += '\'';
}

void TWriter::WriteIdent(const AnsiString& ident) {
  beginValue();
  out_ += ident.View();
}

void TWriter::WriteSet(const TTypeInfo* setType, std::uint64_t bits) {
  beginValue();
  out_ += '[';
  const TTypeInfo* comp = setType->CompType;
  bool first = true;
  // Bit i stands for the name at index i, so bits 5 gives the names 0 and 2. The bound of 64 keeps
  // the shift within the width of the mask.
  for (std::size_t i = 0; i < comp->Names.size() && i < 64; ++i) {
    if (!(bits & (std::uint64_t{1} << i))) continue;
    if (!first) out_ += ", ";
    first = false;
    out_ += comp->Names[i].View();
  }
  out_ += ']';
}

void TWriter::WriteBinary(std::string_view bytes) {
  beginValue();
  static const char digits[] = "0123456789ABCDEF";
  out_ += '{';
  ++listDepth_;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // True for byte 0 as well, so the digits start below the brace, 64 to a line. Empty data gives
    // {} on the line of the name.
    if (i % 32 == 0) newLine();
    const auto b = static_cast<unsigned char>(bytes[i]);
    out_ += digits[b >> 4];
    out_ += digits[b & 15];
  }
  --listDepth_;
  out_ += '}';
}

void TWriter::WriteListBegin() {
  // Runs before the depth is raised, so a nested list opens on a line at the level of the outer
  // list's values.
  beginValue();
  out_ += '(';
  ++listDepth_;
}

void TWriter::WriteListEnd() {
  --listDepth_;
  out_ += ')';
}

void TWriter::WriteCollection(TCollection* collection) {
  std::vector<TPersistent*> items;
  for (int i = 0; i < collection->Count(); ++i) items.push_back(collection->Items(i));
  writeItems(items);
}

// A single object in the form of a collection with one item.
void TWriter::WritePropertyList(TPersistent* instance) { writeItems({instance}); }

// < item ... end item ... end >, the properties of each item one level in.
void TWriter::writeItems(const std::vector<TPersistent*>& items) {
  beginValue();
  out_ += '<';
  const int savedList = listDepth_;
  // Lines inside an item are placed by indent_ alone, so the depth of a surrounding list is set
  // aside and put back at the end. With indent_ 1, item stands at 4 blanks and its properties at
  // 6.
  listDepth_ = 0;
  ++indent_;
  for (TPersistent* item : items) {
    newLine();
    out_ += "item";
    ++indent_;
    writeProperties(item, AnsiString());
    --indent_;
    newLine();
    out_ += "end";
  }
  --indent_;
  listDepth_ = savedList;
  out_ += '>';
}

void TWriter::DefineProperty(const AnsiString& name, const TReaderProc&, const TWriterProc& writeData, bool hasData) {
  if (!hasData || !writeData) return;
  beginProperty(prefix_ + name);
  writeData(this);
  // A callback that wrote no value leaves the flag set, and a later list value would then miss its
  // new line.
  valueStarted_ = false;
}

void TWriter::DefineBinaryProperty(const AnsiString& name, const TStreamProc&, const TStreamProc& writeData,
                                   bool hasData) {
  if (!hasData || !writeData) return;
  TMemoryStream stream;
  // The data is collected before the name is written, so a callback that throws leaves no
  // half-written property in the text.
  writeData(&stream);
  beginProperty(prefix_ + name);
  WriteBinary(std::string_view(static_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size())));
}

std::string WriteComponentText(TComponent* root) {
  // A new writer for each call, as WriteRootComponent appends to out_ and does not clear it.
  TWriter writer;
  writer.WriteRootComponent(root);
  return writer.Text();
}
