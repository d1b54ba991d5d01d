// Strings, code-page conversions, the exception classes and the general routines of the class
// library (number conversions, Format, file names, file access).
//
// AnsiString always holds Windows-1251 bytes, whatever the process locale or the system code
// page; UnicodeString holds UTF-16. Every conversion names its code page. Numbers are written
// and read with '.' as the decimal separator.
//
// Source files are UTF-8: build an AnsiString from Russian text with a u8"..." literal or the
// _a suffix ("Модуль"_a); a plain "..." literal is taken as 1251 bytes as it stands.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

class UnicodeString;

// ---------------------------------------------------------------------------------------------
// Code pages
// ---------------------------------------------------------------------------------------------

// Windows-1251 <-> UTF-16. Every byte has a UTF-16 value (0x98, unassigned, maps to U+0098), so
// bytes -> UTF-16 -> bytes is the identity. Characters without a 1251 byte become '?'.
std::u16string Cp1251ToUtf16(std::string_view bytes);
std::string Utf16ToCp1251(std::u16string_view text);
// UTF-8 <-> UTF-16. Malformed UTF-8 gives U+FFFD; a lone surrogate gives U+FFFD in UTF-8.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view text);
// UTF-8 <-> Windows-1251, through UTF-16.
std::string Utf8ToCp1251(std::string_view utf8);
std::string Cp1251ToUtf8(std::string_view bytes);

// Case and classes of 1251 bytes (Latin and Cyrillic letters).
char Cp1251Upper(char c);
char Cp1251Lower(char c);
bool Cp1251IsLetter(char c);
// Case of UTF-16 units: Latin, Latin-1 and Cyrillic letters.
char16_t Utf16Upper(char16_t c);
char16_t Utf16Lower(char16_t c);

// ---------------------------------------------------------------------------------------------
// AnsiString: length-counted Windows-1251 bytes (embedded zeros kept), 1-based like the platform
// ---------------------------------------------------------------------------------------------

class AnsiString {
public:
  AnsiString() = default;
  AnsiString(const char* bytes);                          // 1251 bytes up to the first zero
  AnsiString(const char* bytes, int length);              // exactly length bytes
  AnsiString(const char8_t* utf8);                        // UTF-8 text, converted to 1251
  AnsiString(const UnicodeString& text);                  // UTF-16, converted to 1251
  explicit AnsiString(std::string bytes) : s_(std::move(bytes)) {}
  explicit AnsiString(char c) : s_(1, c) {}

  static AnsiString FromUtf8(std::string_view utf8);
  static AnsiString StringOfChar(char c, int count);

  int Length() const { return static_cast<int>(s_.size()); }
  bool IsEmpty() const { return s_.empty(); }
  // Zero-terminated bytes; never null.
  const char* c_str() const { return s_.c_str(); }
  const char* data() const { return s_.data(); }
  char* data() { return s_.data(); }
  const std::string& Bytes() const { return s_; }
  std::string_view View() const { return s_; }
  std::string ToUtf8() const;

  // 1-based; an index outside 1..Length raises ERangeError.
  char operator[](int index) const;
  char& operator[](int index);

  // 1-based; an index or count outside the string is clamped, as the platform does.
  AnsiString SubString(int index, int count) const;
  // 1-based position of sub, 0 when absent (an empty sub is never found).
  int Pos(const AnsiString& sub) const;
  AnsiString& Insert(const AnsiString& str, int index);
  AnsiString& Delete(int index, int count);
  AnsiString& SetLength(int length);
  int LastDelimiter(const AnsiString& delimiters) const;
  bool IsDelimiter(const AnsiString& delimiters, int index) const;

  AnsiString Trim() const;
  AnsiString TrimLeft() const;
  AnsiString TrimRight() const;
  AnsiString UpperCase() const;  // Latin and Cyrillic (1251)
  AnsiString LowerCase() const;
  int AnsiCompare(const AnsiString& other) const;
  int AnsiCompareIC(const AnsiString& other) const;

  int ToInt() const;  // raises EConvertError
  int ToIntDef(int fallback) const;
  double ToDouble() const;  // raises EConvertError

  AnsiString& operator+=(const AnsiString& other) { s_ += other.s_; return *this; }
  AnsiString& operator+=(const char* bytes) { s_ += bytes; return *this; }
  AnsiString& operator+=(char c) { s_ += c; return *this; }

  friend AnsiString operator+(const AnsiString& a, const AnsiString& b) { return AnsiString(a.s_ + b.s_); }
  friend AnsiString operator+(const AnsiString& a, const char* b) { return AnsiString(a.s_ + b); }
  friend AnsiString operator+(const char* a, const AnsiString& b) { return AnsiString(a + b.s_); }
  friend AnsiString operator+(const AnsiString& a, char b) { return AnsiString(a.s_ + b); }
  friend AnsiString operator+(char a, const AnsiString& b) { return AnsiString(a + b.s_); }

  // Byte-wise comparisons (unsigned bytes).
  friend bool operator==(const AnsiString& a, const AnsiString& b) { return a.s_ == b.s_; }
  friend bool operator==(const AnsiString& a, const char* b) { return a.s_ == b; }
  friend std::strong_ordering operator<=>(const AnsiString& a, const AnsiString& b);

private:
  std::string s_;
};

inline AnsiString operator""_a(const char* utf8, std::size_t length) {
  return AnsiString::FromUtf8(std::string_view(utf8, length));
}

using String = AnsiString;

// ---------------------------------------------------------------------------------------------
// UnicodeString (WideString): UTF-16, 1-based
// ---------------------------------------------------------------------------------------------

class UnicodeString {
public:
  UnicodeString() = default;
  UnicodeString(const char16_t* text);
  UnicodeString(const char16_t* text, int length);
  UnicodeString(const char8_t* utf8);
  UnicodeString(const AnsiString& text);  // 1251 -> UTF-16
  explicit UnicodeString(std::u16string text) : s_(std::move(text)) {}
#if defined(_WIN32)
  UnicodeString(const wchar_t* text);
  const wchar_t* c_bstr() const { return reinterpret_cast<const wchar_t*>(s_.c_str()); }
#endif

  static UnicodeString FromUtf8(std::string_view utf8);
  static UnicodeString StringOfChar(char16_t c, int count);

  int Length() const { return static_cast<int>(s_.size()); }
  bool IsEmpty() const { return s_.empty(); }
  const char16_t* c_str() const { return s_.c_str(); }
  const std::u16string& Units() const { return s_; }
  std::u16string_view View() const { return s_; }
  std::string ToUtf8() const { return Utf16ToUtf8(s_); }

  char16_t operator[](int index) const;
  char16_t& operator[](int index);
  UnicodeString SubString(int index, int count) const;
  int Pos(const UnicodeString& sub) const;
  UnicodeString& Insert(const UnicodeString& str, int index);
  UnicodeString& Delete(int index, int count);
  UnicodeString& SetLength(int length);
  UnicodeString Trim() const;
  UnicodeString TrimLeft() const;
  UnicodeString TrimRight() const;
  UnicodeString UpperCase() const;
  UnicodeString LowerCase() const;

  UnicodeString& operator+=(const UnicodeString& other) { s_ += other.s_; return *this; }
  UnicodeString& operator+=(char16_t c) { s_ += c; return *this; }
  friend UnicodeString operator+(const UnicodeString& a, const UnicodeString& b) {
    return UnicodeString(a.s_ + b.s_);
  }
  friend bool operator==(const UnicodeString& a, const UnicodeString& b) { return a.s_ == b.s_; }
  friend bool operator==(const UnicodeString& a, const char16_t* b) { return a.s_ == b; }
  friend std::strong_ordering operator<=>(const UnicodeString& a, const UnicodeString& b) {
    return a.s_ <=> b.s_;
  }

private:
  std::u16string s_;
};

using WideString = UnicodeString;

// ---------------------------------------------------------------------------------------------
// Exceptions
// ---------------------------------------------------------------------------------------------

// The base of the class library's exceptions. Message is 1251 text; what() gives it in UTF-8.
class Exception : public std::exception {
public:
  explicit Exception(const AnsiString& message);
  const AnsiString& Message() const { return message_; }
  void SetMessage(const AnsiString& message);
  const char* what() const noexcept override { return utf8_.c_str(); }

private:
  AnsiString message_;
  std::string utf8_;
};

#define KESTRUM_EXCEPTION_CLASS(Name, Base) \
  class Name : public Base {                \
  public:                                   \
    using Base::Base;                       \
  }

KESTRUM_EXCEPTION_CLASS(EAbort, Exception);
KESTRUM_EXCEPTION_CLASS(EConvertError, Exception);
KESTRUM_EXCEPTION_CLASS(EStreamError, Exception);
KESTRUM_EXCEPTION_CLASS(EFileStreamError, EStreamError);
KESTRUM_EXCEPTION_CLASS(EFOpenError, EFileStreamError);
KESTRUM_EXCEPTION_CLASS(EFCreateError, EFileStreamError);
KESTRUM_EXCEPTION_CLASS(EFilerError, EStreamError);
KESTRUM_EXCEPTION_CLASS(EReadError, EFilerError);
KESTRUM_EXCEPTION_CLASS(EWriteError, EFilerError);
KESTRUM_EXCEPTION_CLASS(EClassNotFound, EFilerError);
KESTRUM_EXCEPTION_CLASS(EListError, Exception);
KESTRUM_EXCEPTION_CLASS(EStringListError, Exception);
KESTRUM_EXCEPTION_CLASS(EInvalidOperation, Exception);
KESTRUM_EXCEPTION_CLASS(EComponentError, Exception);
KESTRUM_EXCEPTION_CLASS(EOutOfMemory, Exception);
KESTRUM_EXCEPTION_CLASS(EOutOfResources, EOutOfMemory);
KESTRUM_EXCEPTION_CLASS(EInvalidPointer, Exception);
KESTRUM_EXCEPTION_CLASS(EInvalidCast, Exception);
KESTRUM_EXCEPTION_CLASS(EAbstractError, Exception);
KESTRUM_EXCEPTION_CLASS(EAssertionFailed, Exception);
KESTRUM_EXCEPTION_CLASS(EIntError, Exception);
KESTRUM_EXCEPTION_CLASS(EDivByZero, EIntError);
KESTRUM_EXCEPTION_CLASS(ERangeError, EIntError);
KESTRUM_EXCEPTION_CLASS(EIntOverflow, EIntError);
KESTRUM_EXCEPTION_CLASS(EMathError, Exception);
KESTRUM_EXCEPTION_CLASS(EInvalidOp, EMathError);
KESTRUM_EXCEPTION_CLASS(EZeroDivide, EMathError);
KESTRUM_EXCEPTION_CLASS(EOverflow, EMathError);
KESTRUM_EXCEPTION_CLASS(EUnderflow, EMathError);
KESTRUM_EXCEPTION_CLASS(EThread, Exception);
KESTRUM_EXCEPTION_CLASS(EIniFileException, Exception);

// An operating-system failure with its error code (errno natively, GetLastError on Windows).
class EOSError : public Exception {
public:
  EOSError(const AnsiString& message, int errorCode) : Exception(message), ErrorCode(errorCode) {}
  int ErrorCode;
};
class EInOutError : public Exception {
public:
  EInOutError(const AnsiString& message, int errorCode) : Exception(message), ErrorCode(errorCode) {}
  int ErrorCode;
};

// Raises the silent exception (EAbort, "Operation aborted").
[[noreturn]] void Abort();

// ---------------------------------------------------------------------------------------------
// Numbers <-> text ('.' as decimal separator, whatever the locale)
// ---------------------------------------------------------------------------------------------

// The decimal separator of every conversion below. It never follows the locale, so a program
// that forces it to '.' has nothing to do, and one that shows it shows '.'.
inline constexpr char DecimalSeparator = '.';

AnsiString IntToStr(int value);
AnsiString IntToStr(std::int64_t value);
AnsiString IntToHex(std::int64_t value, int digits);
// Decimal, or hexadecimal with '$' or 0x; blanks around are ignored. Bad text: EConvertError.
int StrToInt(const AnsiString& text);
int StrToIntDef(const AnsiString& text, int fallback);
bool TryStrToInt(const AnsiString& text, int& value);
std::int64_t StrToInt64(const AnsiString& text);
std::int64_t StrToInt64Def(const AnsiString& text, std::int64_t fallback);
bool TryStrToInt64(const AnsiString& text, std::int64_t& value);

// Decimal text with '.' and an optional exponent; blanks around are ignored. ',' is rejected.
double StrToFloat(const AnsiString& text);
double StrToFloatDef(const AnsiString& text, double fallback);
bool TryStrToFloat(const AnsiString& text, double& value);

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber };
// 15 significant digits, the shortest form: "0.1", "1E20", "1.5E-7".
AnsiString FloatToStr(double value);
AnsiString FloatToStrF(double value, TFloatFormat format, int precision, int digits);
// Picture formats: '0' and '#' digit places, '.', ',' (thousands), "E+"/"E-" exponent, quoted
// text, up to three sections "positive;negative;zero". "0." shows no decimal point. Rounding is
// to nearest of the exact binary value (an exact tie such as 0.15625 goes to even: "0.156").
// A negative value whose shown digits are all zero loses its sign.
AnsiString FormatFloat(const AnsiString& format, double value);


// ---------------------------------------------------------------------------------------------
// Format: printf-like, type-checked at run time
// ---------------------------------------------------------------------------------------------
//   %[-+ 0#][width|*][.precision|.*]type, type one of d i u x X o c s p f F e E g G n %.
//   Defaults as printf (six decimals for %f). A mismatch between a type and its argument, or a
//   missing argument, raises EConvertError.

struct TFormatArg {
  enum Kind { kInt, kUInt, kFloat, kAnsi, kWide, kPointer, kChar } kind;
  std::int64_t i = 0;
  std::uint64_t u = 0;
  double f = 0;
  const AnsiString* a = nullptr;
  const UnicodeString* w = nullptr;
  const void* p = nullptr;
  char c = 0;
  std::string bytes;  // for char* arguments

  TFormatArg(const AnsiString& v) : kind(kAnsi), a(&v) {}
  TFormatArg(const UnicodeString& v) : kind(kWide), w(&v) {}
  TFormatArg(const char* v) : kind(kAnsi), bytes(v ? v : "") {}
  TFormatArg(const char8_t* v) : kind(kAnsi), bytes(Utf8ToCp1251(reinterpret_cast<const char*>(v))) {}
  TFormatArg(char v) : kind(kChar), c(v) {}
  TFormatArg(bool v) : kind(kInt), i(v ? 1 : 0) {}
  template <class T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T>, int> = 0>
  TFormatArg(T v) : kind(kInt), i(v) {}
  template <class T, std::enable_if_t<std::is_integral_v<T> && std::is_unsigned_v<T>, int> = 0>
  TFormatArg(T v) : kind(kUInt), u(v) {}
  template <class T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
  TFormatArg(T v) : kind(kInt), i(static_cast<std::int64_t>(v)) {}
  TFormatArg(double v) : kind(kFloat), f(v) {}
  TFormatArg(float v) : kind(kFloat), f(v) {}
  TFormatArg(long double v) : kind(kFloat), f(static_cast<double>(v)) {}
  TFormatArg(const void* v) : kind(kPointer), p(v) {}
};

AnsiString FormatArgs(const AnsiString& format, const TFormatArg* args, std::size_t count);

template <class... Args>
AnsiString Format(const AnsiString& format, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return FormatArgs(format, nullptr, 0);
  } else {
    const TFormatArg list[] = {TFormatArg(args)...};
    return FormatArgs(format, list, sizeof...(Args));
  }
}

// ---------------------------------------------------------------------------------------------
// Text routines
// ---------------------------------------------------------------------------------------------

// Trim: characters up to ' ' (controls and blank) from both ends.
AnsiString Trim(const AnsiString& s);
AnsiString TrimLeft(const AnsiString& s);
AnsiString TrimRight(const AnsiString& s);
UnicodeString Trim(const UnicodeString& s);
// UpperCase/LowerCase/CompareText/SameText: ASCII letters only. The Ansi ones: Cyrillic too (1251).
AnsiString UpperCase(const AnsiString& s);
AnsiString LowerCase(const AnsiString& s);
AnsiString AnsiUpperCase(const AnsiString& s);
AnsiString AnsiLowerCase(const AnsiString& s);
int CompareStr(const AnsiString& a, const AnsiString& b);
int CompareText(const AnsiString& a, const AnsiString& b);
bool SameText(const AnsiString& a, const AnsiString& b);
// Byte order of 1251, case folded for the IC/Text forms; results < 0, 0, > 0.
int AnsiCompareStr(const AnsiString& a, const AnsiString& b);
int AnsiCompareText(const AnsiString& a, const AnsiString& b);
bool AnsiSameStr(const AnsiString& a, const AnsiString& b);
bool AnsiSameText(const AnsiString& a, const AnsiString& b);
int AnsiPos(const AnsiString& sub, const AnsiString& s);
AnsiString QuotedStr(const AnsiString& s);
AnsiString AnsiQuotedStr(const AnsiString& s, char quote);
// Removes the quotes of a quoted string (doubled quotes inside become one); other text as is.
AnsiString AnsiDequotedStr(const AnsiString& s, char quote);
AnsiString StringReplaceAll(const AnsiString& s, const AnsiString& from, const AnsiString& to);

// ---------------------------------------------------------------------------------------------
// File names ('\' and '/' are both delimiters; PathDelim is the system's)
// ---------------------------------------------------------------------------------------------

#if defined(_WIN32)
inline constexpr char PathDelim = '\\';
#else
inline constexpr char PathDelim = '/';
#endif
inline constexpr char DriveDelim = ':';

AnsiString ExtractFilePath(const AnsiString& fileName);   // with the trailing delimiter
AnsiString ExtractFileDir(const AnsiString& fileName);    // without it
AnsiString ExtractFileName(const AnsiString& fileName);
AnsiString ExtractFileExt(const AnsiString& fileName);    // with the dot
AnsiString ChangeFileExt(const AnsiString& fileName, const AnsiString& extension);
AnsiString IncludeTrailingPathDelimiter(const AnsiString& path);
AnsiString ExcludeTrailingPathDelimiter(const AnsiString& path);
bool IsPathDelimiter(const AnsiString& s, int index);

// ---------------------------------------------------------------------------------------------
// Files. Names are 1251 text: the W functions on Windows, UTF-8 names natively.
// ---------------------------------------------------------------------------------------------

using THandle = std::intptr_t;
inline constexpr THandle InvalidHandle = -1;

enum : unsigned {
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
  fmShareCompat = 0x0000,
  fmShareExclusive = 0x0010,
  fmShareDenyWrite = 0x0020,
  fmShareDenyRead = 0x0030,
  fmShareDenyNone = 0x0040,
  fmCreate = 0xFF00,
};

// Low-level file access; InvalidHandle or -1 on failure (the reason is in LastOSError()).
THandle FileOpen(const AnsiString& fileName, unsigned mode);
THandle FileCreate(const AnsiString& fileName);
int FileRead(THandle handle, void* buffer, int count);
int FileWrite(THandle handle, const void* buffer, int count);
std::int64_t FileSeek(THandle handle, std::int64_t offset, int origin);  // 0 begin, 1 current, 2 end
bool FileTruncate(THandle handle, std::int64_t size);
bool FileFlush(THandle handle);  // to the disk
void FileClose(THandle handle);

bool FileExists(const AnsiString& fileName);
bool DirectoryExists(const AnsiString& dirName);
bool DeleteFile(const AnsiString& fileName);
// Fails when newName exists.
bool RenameFile(const AnsiString& oldName, const AnsiString& newName);
// Replaces target by source in one step (the target is never missing or half-written).
bool ReplaceFileAtomically(const AnsiString& source, const AnsiString& target);
// Writes bytes to a temporary file beside fileName, flushes it to the disk and puts it in
// fileName's place in one step. On failure the old file is left as it was, the temporary file
// is removed, and EFCreateError (cannot create) or EWriteError (cannot write or replace) names
// the file. Without flushToDisk the flush is left out (a few milliseconds per file): a crash of
// the program still never leaves the file half-written, but after a crash of the system the
// new content may not be on the disk.
void WriteFileAtomically(const AnsiString& fileName, std::string_view bytes, bool flushToDisk = true);
bool CreateDir(const AnsiString& dirName);
bool RemoveDir(const AnsiString& dirName);
bool ForceDirectories(const AnsiString& dirName);

// The last operating-system error of this thread and its text.
int LastOSError();
AnsiString SysErrorMessage(int errorCode);

// ---------------------------------------------------------------------------------------------
// Misc
// ---------------------------------------------------------------------------------------------

// Deletes an object and nulls the pointer.
template <class T>
void FreeAndNil(T*& object) {
  T* doomed = object;
  object = nullptr;
  delete doomed;
}
