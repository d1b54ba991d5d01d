// Form files: the reader and writer of the text that lays out a form or frame, component by
// component, from the published-property tables of classlib/core/TypInfo.h.
//
//   object MainForm: TMainForm                 the root: its name and class
//     Caption = 'Z83'#13#10'Tolv' + 'x'        strings: quoted, #nnn codes, joined with +
//     Width = 1280                             integers (also $FF), floats (1.5, 2E-3)
//     Align = alClient                         enumerations, booleans (True/False), idents
//     Anchors = [akLeft, akTop]                sets
//     Font.Height = -11                        properties of sub-objects, dotted
//     FocusControl = Edit1                     component references, resolved after the whole form
//     OnClick = StartKWOButtonClick            events, bound to the form class's handlers by name
//     Items.Strings = ('a' 'b')                lists
//     Bitmap = {0A0B0C}                        binary data, hexadecimal
//     Panels = <item Width = 50 end item end>  collections
//     object Panel1: TKWOPanel                 owned components, nested in their parents
//     end
//     inline Row1: TChannelFrame               a frame placed on the form, its own layout read
//       inherited Edit1: TKWOEdit                from its own form file; the form changes it
//         Text = '0'
//       end
//     end
//   end
//
// Text outside strings is ASCII; the bytes inside quotes are Windows-1251, or UTF-8 when the text
// starts with a UTF-8 byte-order mark or is valid UTF-8 with characters beyond ASCII. #nnn is the
// UTF-16 code of one character. The writer writes every character beyond ASCII as #nnn, so its
// output reads back the same under either rule.
//
// Reading sets csLoading and csReading on every component it creates or changes, resolves the
// component references once the whole text is read, then calls Loaded on each (in reading order).
// Any error raises EReadError naming the source, the line, and the form, component and property
// ("Error reading MainForm.Panel1.Colr (TMAINFORM, line 7): Property Colr does not exist"); every
// component the read had created is freed by then.
//
// A component's DefineProperties keeps values that are no published property:
//
//   void TKWOCheckBox::DefineProperties(TFiler* filer) {
//     TKWOCustomCheckBox::DefineProperties(filer);
//     filer->DefineProperty("CtlXP", TReaderProc(this, &TKWOCheckBox::ReadCtlXP), nullptr, false);
//   }
//   void TKWOCheckBox::ReadCtlXP(TReader* reader) { SetCtlXP(reader->ReadBoolean()); }
#pragma once

#include "classlib/core/Classes.h"
#include "classlib/core/TypInfo.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The kinds of values in a form file, as NextValue reports them.
enum TValueType {
  vaNull,        // the end of a list: ')'
  vaList,        // '('
  vaInt8,
  vaInt16,
  vaInt32,
  vaExtended,    // a float
  vaString,      // a string of up to 255 characters that all have a Windows-1251 byte
  vaIdent,
  vaFalse,
  vaTrue,
  vaBinary,      // '{'
  vaSet,         // '['
  vaLString,     // a longer such string
  vaNil,
  vaCollection,  // '<'
  vaSingle,
  vaCurrency,
  vaDate,
  vaWString,     // a string with characters beyond Windows-1251
  vaInt64,
  vaUTF8String
};

using TReaderProc = TClosure<void(TReader* reader)>;
using TWriterProc = TClosure<void(TWriter* writer)>;
using TStreamProc = TClosure<void(TStream* stream)>;

class TFiler : public TObject {
public:
  // An extra property of the object whose DefineProperties runs. The reader calls readData when
  // the form file holds the property (readData reads exactly its value); the writer calls
  // writeData when hasData is true (writeData writes one value).
  virtual void DefineProperty(const AnsiString& name, const TReaderProc& readData, const TWriterProc& writeData,
                              bool hasData) = 0;
  // A property whose value is a block of bytes, kept as hexadecimal {...}: readData gets a stream
  // over the bytes at position 0; writeData writes them into the stream it gets.
  virtual void DefineBinaryProperty(const AnsiString& name, const TStreamProc& readData,
                                    const TStreamProc& writeData, bool hasData) = 0;

  // The form being read or written, and the component that names are looked up in (the form, or
  // the frame whose components are being read).
  TComponent* Root() const { return root_; }
  TComponent* LookupRoot() const { return lookupRoot_; }
  // The ancestor to compare with when writing: always null (forms are written whole).
  TPersistent* Ancestor() const { return nullptr; }

protected:
  TComponent* root_ = nullptr;
  TComponent* lookupRoot_ = nullptr;
};

class TReader : public TFiler {
public:
  // The text is read in place (it must outlive the reader). sourceName names it in messages.
  explicit TReader(std::string_view text, const AnsiString& sourceName = AnsiString());
  ~TReader() override;

  // Reads a whole form into root. The text's class must be root's class or one of its bases
  // (a form file of each class from the base's to the most derived is read in that order). With
  // root null, the root is created by its class name (registered) with owner as its owner.
  // Returns the root; on error frees what it created (the root too when it created it).
  TComponent* ReadRootComponent(TComponent* root, TComponent* owner = nullptr);

  // Values, for DefineProperties readers. A value of another kind raises EReadError.
  TValueType NextValue();
  TValueType ReadValue();  // consumes '(' ')' '[' '<' '{' or a whole simple value
  void SkipValue();
  bool EndOfList();        // the next token is ')'
  void ReadListBegin();
  void ReadListEnd();
  bool ReadBoolean();
  int ReadInteger();
  std::int64_t ReadInt64();
  double ReadFloat();      // integers too
  char ReadChar();         // a string of one character
  AnsiString ReadString();             // to Windows-1251 ('?' for characters it lacks)
  UnicodeString ReadWideString();
  AnsiString ReadIdent();              // identifiers, True, False, nil
  std::uint64_t ReadSet(const TTypeInfo* setType);
  // Binary data {...} as bytes.
  std::string ReadBinary();
  // < item ... end ... >: the collection is cleared and an item added and read for each.
  void ReadCollection(TCollection* collection);
  // < item ... end >: the properties of one item read into an existing object.
  void ReadPropertyList(TPersistent* instance);

  // What ReadState does by default: reads the properties of instance, then its children.
  void ReadData(TComponent* instance);

  // The owner and parent of the components being read under the current one.
  TComponent* Owner() const { return owner_; }
  TComponent* Parent() const { return parent_; }
  int Line() const;
  // Raises EReadError with the current source, line, component and property.
  [[noreturn]] void Error(const AnsiString& message);

  void DefineProperty(const AnsiString& name, const TReaderProc& readData, const TWriterProc& writeData,
                      bool hasData) override;
  void DefineBinaryProperty(const AnsiString& name, const TStreamProc& readData, const TStreamProc& writeData,
                            bool hasData) override;

  struct Impl;

private:
  std::unique_ptr<Impl> impl_;
  TComponent* owner_ = nullptr;
  TComponent* parent_ = nullptr;
};

class TWriter : public TFiler {
public:
  TWriter();
  ~TWriter() override;

  // Writes root and every component it stores (GetChildren), with their stored, non-default
  // properties. The text is ASCII, lines end with CR LF.
  void WriteRootComponent(TComponent* root);
  const std::string& Text() const { return out_; }

  // Values, for DefineProperties writers.
  void WriteBoolean(bool value);
  void WriteInteger(std::int64_t value);
  void WriteFloat(double value);
  void WriteChar(char value);
  void WriteString(const AnsiString& value);
  void WriteWideString(const UnicodeString& value);
  void WriteIdent(const AnsiString& ident);
  void WriteSet(const TTypeInfo* setType, std::uint64_t bits);
  void WriteBinary(std::string_view bytes);
  void WriteListBegin();
  void WriteListEnd();
  void WriteCollection(TCollection* collection);
  void WritePropertyList(TPersistent* instance);

  // What WriteState does by default: the properties of instance, then its children.
  void WriteData(TComponent* instance);

  void DefineProperty(const AnsiString& name, const TReaderProc& readData, const TWriterProc& writeData,
                      bool hasData) override;
  void DefineBinaryProperty(const AnsiString& name, const TStreamProc& readData, const TStreamProc& writeData,
                            bool hasData) override;

private:
  void writeComponent(TComponent* component, const char* keyword);
  void writeProperties(TPersistent* instance, const AnsiString& prefix);
  void writeProperty(TPersistent* instance, const TPropInfo* prop, const AnsiString& prefix);
  void beginProperty(const AnsiString& name);
  void beginValue();
  void newLine();
  void writeStringValue(std::u16string_view text, bool wide);

  std::string out_;
  int indent_ = 0;
  int listDepth_ = 0;
  bool valueStarted_ = false;
  AnsiString prefix_;  // the dotted path of the sub-object whose properties are written
};

// A whole form from text (see TReader::ReadRootComponent), and a whole form to text.
TComponent* ReadComponentText(std::string_view text, TComponent* root, TComponent* owner = nullptr,
                              const AnsiString& sourceName = AnsiString());
std::string WriteComponentText(TComponent* root);

// Reads into instance the form resources of its class and of each base class below rootAncestor
// (exclusive), base first: each is the resource named by the class name in upper case (see
// classlib/core/Resources.h). A form or frame constructor calls it first, with TForm or TFrame:
//   TMainForm::TMainForm(TComponent* owner) : TForm(owner) {
//     InitInheritedComponent(this, TForm::StaticClass());
//     ...
// Returns whether a resource was found; none found raises EResNotFound when required is true.
bool InitInheritedComponent(TComponent* instance, TClass rootAncestor, bool required = true);
// Reads the form resource resName into instance; raises EResNotFound when it is missing.
TComponent* ReadComponentRes(const AnsiString& resName, TComponent* instance);
