// Helpers of the control framework's tests: a message pump, counts of the process's windows and
// GDI objects, and small controls that record what happens to them.
#pragma once

#include "classlib/core/WinApi.h"
#include "classlib/visual/Controls.h"
#include "classlib/visual/Forms.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// Handles the waiting messages, for at least ms milliseconds.
inline void Pump(int ms = 0) {
  const DWORD start = GetTickCount();
  do {
    Application->ProcessMessages();
    if (ms > 0) Sleep(2);
  } while (static_cast<int>(GetTickCount() - start) < ms);
  Application->ProcessMessages();
}

// Handles messages until done() or the time-out; whether done() came true. The time-out only ends
// a wait that would hang: a test waits for events, never for the clock, so the limit is generous.
template <class F>
bool PumpUntil(F done, int timeoutMs = 60000) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (static_cast<int>(GetTickCount() - start) > timeoutMs) return false;
    Application->ProcessMessages();
    Sleep(1);
  }
  return true;
}

// ---- Real input, through SendInput (it reaches the window with the keyboard focus) ----

// A key pressed, or with up released.
inline void SendKey(WORD vk, bool up = false) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &in, sizeof in);
}

// A key pressed and released with the modifiers held.
inline void SendChord(std::initializer_list<WORD> modifiers, WORD vk) {
  for (WORD m : modifiers) SendKey(m);
  SendKey(vk);
  SendKey(vk, true);
  for (WORD m : modifiers) SendKey(m, true);
}

// A character typed as a key of its own (a WM_CHAR of it, whatever the keyboard layout).
inline void SendChar(wchar_t c) {
  INPUT in[2]{};
  for (INPUT& i : in) {
    i.type = INPUT_KEYBOARD;
    i.ki.wScan = c;
    i.ki.dwFlags = KEYEVENTF_UNICODE;
  }
  in[1].ki.dwFlags |= KEYEVENTF_KEYUP;
  SendInput(2, in, sizeof(INPUT));
}

// The windows of this thread (top-level, message-only and their children).
inline int CountThreadWindows() {
  int count = 0;
  auto countTree = [&](HWND top) {
    ++count;
    EnumChildWindows(
        top, [](HWND, LPARAM p) -> BOOL { ++*reinterpret_cast<int*>(p); return TRUE; }, reinterpret_cast<LPARAM>(&count));
  };
  std::vector<HWND> tops;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND w, LPARAM p) -> BOOL { reinterpret_cast<std::vector<HWND>*>(p)->push_back(w); return TRUE; },
      reinterpret_cast<LPARAM>(&tops));
  for (HWND w = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); w; w = FindWindowExW(HWND_MESSAGE, w, nullptr, nullptr))
    if (GetWindowThreadProcessId(w, nullptr) == GetCurrentThreadId() &&
        std::find(tops.begin(), tops.end(), w) == tops.end())
      tops.push_back(w);
  for (HWND w : tops) countTree(w);
  return count;
}

// The GDI objects of this process. GetGuiResources answers on Windows; Wine returns 0 there, and
// both keep the GDI handle table the PEB points at (entries of 24 bytes: the owner's process id
// at offset 8, the object type at 14, 0 for a free entry).
inline int CountGdiObjects() {
  if (DWORD n = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) return static_cast<int>(n);
  const unsigned char* peb;
  asm("movq %%gs:0x60, %0" : "=r"(peb));  // the TEB's pointer to the PEB (x64)
  const unsigned char* table = *reinterpret_cast<const unsigned char* const*>(peb + 0xF8);
  if (!table) return -1;
  // Wine's table is the process's own and leaves the owner 0; the stock objects (owner 0 on
  // Windows too) count alike before and after.
  const std::uint16_t pid = static_cast<std::uint16_t>(GetCurrentProcessId());
  int count = 0;
  for (int i = 0; i < 65536; ++i) {
    const unsigned char* entry = table + i * 24;
    const std::uint16_t owner = *reinterpret_cast<const std::uint16_t*>(entry + 8);
    if (entry[14] != 0 && (owner == pid || owner == 0)) ++count;
  }
  return count;
}

// A log of events shared by the recording controls of a test.
struct TEventLog {
  std::vector<std::string> events;
  void Add(const std::string& e) { events.push_back(e); }
  std::string Joined() const {
    std::string s;
    for (const auto& e : events) s += (s.empty() ? "" : " ") + e;
    return s;
  }
  void Clear() { events.clear(); }
};

inline std::string NameOf(TObject* object) {
  auto* c = dynamic_cast<TComponent*>(object);
  return c ? std::string(c->Name().c_str()) : std::string("?");
}

// A window that paints itself in Color and records focus, mouse and painting.
class TTestBox : public TCustomControl {
public:
  explicit TTestBox(TComponent* owner, TEventLog* log = nullptr) : TCustomControl(owner), log_(log) {
    SetBounds(0, 0, 40, 20);
  }
  int Paints = 0;
  int WindowsMade = 0;
  std::vector<UINT> Messages;
  bool RecordMessages = false;
  unsigned DlgCode = 0;

  void WndProc(TMessage& message) override {
    if (RecordMessages) Messages.push_back(message.Msg);
    TCustomControl::WndProc(message);
  }

protected:
  void CMMouseEnter(TMessage& message) override {
    add("enter");
    TCustomControl::CMMouseEnter(message);
  }
  void CMMouseLeave(TMessage& message) override {
    add("leave");
    TCustomControl::CMMouseLeave(message);
  }
  void WMGetDlgCode(TMessage& message) override { message.Result = DlgCode; }
  void Paint() override {
    ++Paints;
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
  }
  void CreateWnd() override {
    ++WindowsMade;
    TCustomControl::CreateWnd();
  }
  void DoEnter() override {
    add("enter:" + NameOf(this));
    TCustomControl::DoEnter();
  }
  void DoExit() override {
    add("exit:" + NameOf(this));
    TCustomControl::DoExit();
  }
  void add(const std::string& e) {
    if (log_) log_->Add(e.find(':') == std::string::npos ? e + ":" + NameOf(this) : e);
  }

private:
  TEventLog* log_;
};

// A windowless control painted in Color, recording mouse enter and leave.
class TTestDot : public TGraphicControl {
public:
  explicit TTestDot(TComponent* owner, TEventLog* log = nullptr) : TGraphicControl(owner), log_(log) {
    SetBounds(0, 0, 10, 10);
  }
  int Paints = 0;
  // Paints this much beyond its bounds on every side (to see the clipping).
  int Overdraw = 0;
  TPoint PaintOrigin;

protected:
  void CMMouseEnter(TMessage& message) override {
    if (log_) log_->Add("enter:" + NameOf(this));
    TGraphicControl::CMMouseEnter(message);
  }
  void CMMouseLeave(TMessage& message) override {
    if (log_) log_->Add("leave:" + NameOf(this));
    TGraphicControl::CMMouseLeave(message);
  }
  void CMDialogChar(TWMKey& message) override {
    if (log_ && IsAccel(message.CharCode, Caption())) {
      log_->Add("accel:" + NameOf(this));
      message.Result = 1;
      return;
    }
    TGraphicControl::CMDialogChar(message);
  }
  void Paint() override {
    ++Paints;
    POINT origin;
    GetViewportOrgEx(Canvas()->Handle(), &origin);
    PaintOrigin = TPoint(origin.x, origin.y);
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(TRect(-Overdraw, -Overdraw, Width() + Overdraw, Height() + Overdraw));
  }

private:
  TEventLog* log_;
};

// A control over the system's EDIT class (it takes the focus when clicked).
class TTestEdit : public TWinControl {
public:
  explicit TTestEdit(TComponent* owner, TEventLog* log = nullptr) : TWinControl(owner), log_(log) {
    SetControlStyle(ControlStyle() - TControlStyle{csSetCaption});
    SetBounds(0, 0, 60, 20);
    SetTabStop(true);
  }

protected:
  void CreateParams(TCreateParams& params) override {
    TWinControl::CreateParams(params);
    CreateSubClass(params, L"EDIT");
    params.Style |= ES_AUTOHSCROLL;
  }
  void DoEnter() override {
    if (log_) log_->Add("enter:" + NameOf(this));
    TWinControl::DoEnter();
  }
  void DoExit() override {
    if (log_) log_->Add("exit:" + NameOf(this));
    TWinControl::DoExit();
  }

private:
  TEventLog* log_;
};

// A form made in code, freed with the test.
struct TestForm {
  TForm* form;
  explicit TestForm(int width = 300, int height = 200) : form(new TForm(nullptr)) {
    form->SetBounds(40, 40, width, height);
  }
  ~TestForm() { form->Free(); }
  TForm* operator->() const { return form; }
  operator TForm*() const { return form; }
};

template <class T>
T* Place(TWinControl* parent, const char* name, TRect bounds, TEventLog* log = nullptr) {
  T* c = new T(parent->GetParentForm() ? static_cast<TComponent*>(parent->GetParentForm()) : parent, log);
  c->SetName(name);
  c->SetParent(parent);
  c->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  return c;
}

// Sends a mouse message at a client point of the window of control.
inline LRESULT SendMouse(TWinControl* control, UINT msg, int x, int y, WPARAM keys = 0) {
  return SendMessageW(control->Handle(), msg, keys, MAKELPARAM(x, y));
}
