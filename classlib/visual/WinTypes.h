// The Windows handle types that the class library's headers name, declared as <windows.h>
// declares them (STRICT), so that those headers need not include <windows.h>.
#pragma once

#define KESTRUM_DECLARE_HANDLE(name) \
  struct name##__;                   \
  typedef struct name##__* name

KESTRUM_DECLARE_HANDLE(HDC);
KESTRUM_DECLARE_HANDLE(HFONT);
KESTRUM_DECLARE_HANDLE(HPEN);
KESTRUM_DECLARE_HANDLE(HBRUSH);
KESTRUM_DECLARE_HANDLE(HBITMAP);
KESTRUM_DECLARE_HANDLE(HPALETTE);
KESTRUM_DECLARE_HANDLE(HICON);
KESTRUM_DECLARE_HANDLE(HRGN);
KESTRUM_DECLARE_HANDLE(HWND);
KESTRUM_DECLARE_HANDLE(HINSTANCE);
KESTRUM_DECLARE_HANDLE(HMENU);

#undef KESTRUM_DECLARE_HANDLE

typedef HICON HCURSOR;
typedef HINSTANCE HMODULE;

// The message parameter types of 64-bit Windows (UINT_PTR, LONG_PTR), and the message record.
typedef unsigned int UINT;
typedef unsigned long long WPARAM;
typedef long long LPARAM;
typedef long long LRESULT;
struct tagMSG;

struct _IMAGELIST;
typedef struct _IMAGELIST* HIMAGELIST;
