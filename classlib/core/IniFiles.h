// INI files: sections of "key=value" lines, where the programs keep their settings.
//
// The rules, for TIniFile and TMemIniFile alike:
// - A line "[name]" starts a section; the "key=value" lines after it are its entries. Section
//   and key names are compared case-insensitively, Cyrillic included (Windows-1251), with the
//   blanks around them ignored. A value is read trimmed, without one pair of matching quotes
//   ('...' or "...") around it.
// - Lines starting with ';' are comments. Lines before the first section, lines without '=',
//   lines with an empty key and '[' lines without ']' are no entries: reading skips them and
//   writing keeps them as they are. A section that appears twice reads as one; the first entry
//   of a key wins.
// - Writing touches only the line of the key: a changed value replaces the text after its '=',
//   a new key goes after the last line of its section, a new section at the end of the file.
//   Every other byte stays as it was, line ends included; new lines end with CR LF. Writing the
//   value a key already holds changes nothing.
// - A value that would not read back as written (blanks at its ends, or quotes around it) is
//   written in double quotes, so that it does. A name or value that cannot be kept on one line
//   (a line break or a zero byte; '=' in a key or ';' or '[' at its start; ']' in a section
//   name; an empty name) raises EIniFileException and changes nothing.
// - A missing file reads as empty. Writing replaces the file in one step (a temporary file
//   beside it, renamed over it), so it is never lost or half-written: a write that fails (an
//   unwritable folder, a full disk) leaves the old file as it was and raises EIniFileException
//   naming the file. UpdateFile also flushes the file to the disk.
#pragma once

#include "classlib/core/Classes.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The text of an INI file as its lines, kept byte for byte, with the reading and writing rules
// above. TIniFile and TMemIniFile keep their content in one.
class TIniDocument {
public:
  TIniDocument() = default;
  explicit TIniDocument(std::string_view bytes) { SetText(bytes); }

  // Lines end at CR LF, LF or CR; each keeps its own end.
  void SetText(std::string_view bytes);
  std::string Text() const;
  void Clear() {
    lines_.clear();
    sections_.clear();
  }
  // The lines without their ends; SetLines gives each one CR LF.
  void GetLines(TStrings* strings) const;
  void SetLines(TStrings* strings);

  bool Read(const AnsiString& section, const AnsiString& ident, AnsiString& value) const;
  // Returns whether the text changed.
  bool Write(const AnsiString& section, const AnsiString& ident, const AnsiString& value);
  bool HasSection(const AnsiString& section) const;
  bool HasKey(const AnsiString& section, const AnsiString& ident) const;
  // Section names, key names of a section, "key=value" lines of a section: each once, in the
  // order of the text, as first written there.
  void Sections(TStrings* strings) const;
  void Keys(const AnsiString& section, TStrings* strings) const;
  void Values(const AnsiString& section, TStrings* strings) const;
  // Remove every line of the section (every time it appears) / every entry of the key in it.
  // Both return whether the text changed.
  bool EraseSection(const AnsiString& section);
  bool DeleteKey(const AnsiString& section, const AnsiString& ident);

private:
  enum class Kind : unsigned char { Other, Header, Entry };
  struct Line {
    std::string text;  // without its end
    std::string_view eol;  // "\r\n", "\n", "\r" or "" (the last line of a text without a final end), static
    Kind kind = Kind::Other;
    std::string folded;      // the trimmed section or key name, upper-cased
    int header = -1;         // the header line of the section the line is in, -1 before the first
    std::size_t valueAt = 0;  // entries: where the value starts in text
  };

  static Line makeLine(std::string text, std::string_view eol);
  // Recomputes every line's section and the indexes below / takes the lines from first on into
  // them, when only lines at the end were added.
  void reindex();
  void indexFrom(std::size_t first);
  bool inSection(const Line& line, const std::string& foldedSection) const;
  const Line* findEntry(const std::string& foldedSection, const std::string& foldedKey) const;
  template <class Visit>
  void forEachEntry(const AnsiString& section, Visit visit) const;
  template <class Doomed>
  bool removeLines(Doomed doomed);

  std::vector<Line> lines_;
  // By folded name: the first header of each section and the first entry of each of its keys, so
  // that a read or write finds its line without going through the text.
  struct SectionIndex {
    std::size_t header;
    std::unordered_map<std::string, std::size_t> entries;
  };
  std::unordered_map<std::string, SectionIndex> sections_;
};

// The base of the settings files: typed values over ReadString and WriteString.
class TCustomIniFile : public TObject {
public:
  explicit TCustomIniFile(const AnsiString& FileName) : fileName_(FileName) {}
  const AnsiString& FileName() const { return fileName_; }

  virtual AnsiString ReadString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Default) = 0;
  virtual void WriteString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Value) = 0;
  // Decimal, or hexadecimal with "$" or "0x"; a missing or malformed value gives Default.
  virtual int ReadInteger(const AnsiString& Section, const AnsiString& Ident, int Default);
  virtual void WriteInteger(const AnsiString& Section, const AnsiString& Ident, int Value);
  // Read as an integer, non-zero being true; written as "1" or "0".
  virtual bool ReadBool(const AnsiString& Section, const AnsiString& Ident, bool Default);
  virtual void WriteBool(const AnsiString& Section, const AnsiString& Ident, bool Value);
  // '.' as decimal separator; a missing or malformed value gives Default. Written in the
  // shortest form that reads back the same number (FloatToStr).
  virtual double ReadFloat(const AnsiString& Section, const AnsiString& Ident, double Default);
  virtual void WriteFloat(const AnsiString& Section, const AnsiString& Ident, double Value);
  // Bytes as text: two hexadecimal digits per byte, upper case when written, either case when
  // read ("00FF1A"). WriteBinaryStream writes Value from its position to its end (an empty value
  // when nothing is left). ReadBinaryStream writes the bytes into Value at its position and
  // returns their count, 0 for a missing or empty value; a value that is not whole pairs of
  // hexadecimal digits raises EConvertError and leaves Value as it was.
  virtual int ReadBinaryStream(const AnsiString& Section, const AnsiString& Ident, TStream* Value);
  virtual void WriteBinaryStream(const AnsiString& Section, const AnsiString& Ident, TStream* Value);

  // Key names of a section, section names, "key=value" lines of a section; Strings is cleared
  // first.
  virtual void ReadSection(const AnsiString& Section, TStrings* Strings) = 0;
  virtual void ReadSections(TStrings* Strings) = 0;
  virtual void ReadSectionValues(const AnsiString& Section, TStrings* Strings) = 0;
  // A section exists when its header line does, even with no entries.
  virtual bool SectionExists(const AnsiString& Section);
  virtual bool ValueExists(const AnsiString& Section, const AnsiString& Ident);
  virtual void EraseSection(const AnsiString& Section) = 0;
  virtual void DeleteKey(const AnsiString& Section, const AnsiString& Ident) = 0;
  // Writes what is not written yet to the file, and flushes the file to the disk.
  virtual void UpdateFile() = 0;

protected:
  void SetFileName(const AnsiString& FileName) { fileName_ = FileName; }

private:
  AnsiString fileName_;
};

// The common part of TIniFile and TMemIniFile: every operation over a TIniDocument. They differ
// in where the document comes from and when it goes to the file.
class TTextIniFile : public TCustomIniFile {
public:
  using TCustomIniFile::TCustomIniFile;

  AnsiString ReadString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Default) override;
  void WriteString(const AnsiString& Section, const AnsiString& Ident, const AnsiString& Value) override;
  void ReadSection(const AnsiString& Section, TStrings* Strings) override;
  void ReadSections(TStrings* Strings) override;
  void ReadSectionValues(const AnsiString& Section, TStrings* Strings) override;
  bool SectionExists(const AnsiString& Section) override;
  bool ValueExists(const AnsiString& Section, const AnsiString& Ident) override;
  void EraseSection(const AnsiString& Section) override;
  void DeleteKey(const AnsiString& Section, const AnsiString& Ident) override;

protected:
  // The document to read, and to change when forWriting.
  virtual TIniDocument& Document(bool forWriting) = 0;
  // Called after the document changed.
  virtual void Changed() = 0;
  // Writes text to the file in one step; EIniFileException naming the file on failure.
  void WriteToFile(const std::string& text, bool flushToDisk);
};

// An INI file read and written through on every call, as the programs' settings file is: each
// read sees the file as it is now (also after another object or program changed it), each write
// changes the file at once. UpdateFile, called after a group of writes, flushes the file to the
// disk (each write alone would cost a few milliseconds). A file that exists but cannot be read
// reads as empty, and writing to it raises EIniFileException instead of replacing it.
class TIniFile : public TTextIniFile {
public:
  explicit TIniFile(const AnsiString& FileName) : TTextIniFile(FileName) {}
  void UpdateFile() override;

protected:
  TIniDocument& Document(bool forWriting) override;
  void Changed() override;

private:
  TIniDocument document_;
  std::string bytes_;  // the file's bytes that document_ was made from
  bool loaded_ = false;
  bool unflushed_ = false;  // written since the last flush to the disk
  int readError_ = 0;  // the system's reason when the file exists but cannot be read
};

// An INI file held in memory: read from the file when created (a missing file is empty; one that
// cannot be read raises EFOpenError naming it), written only by UpdateFile, not on destruction.
class TMemIniFile : public TTextIniFile {
public:
  explicit TMemIniFile(const AnsiString& FileName);

  void UpdateFile() override;
  void Clear() { document_.Clear(); }
  // The content as lines of text, and replaced by lines of text.
  void GetStrings(TStrings* List) { document_.GetLines(List); }
  void SetStrings(TStrings* List) { document_.SetLines(List); }
  // Takes another file name; with Reload, the content is read from that file.
  void Rename(const AnsiString& FileName, bool Reload);

protected:
  TIniDocument& Document(bool) override { return document_; }
  void Changed() override {}

private:
  void load();

  TIniDocument document_;
};
