// Drives the settings dialog for the end-to-end tests, the way a user would, with window
// messages. One command per run; output is UTF-8, tab-separated; exit code 0 on success,
// 1 when what was asked for did not appear in time.
//   e2e_dialog state                 "client" W H X Y (size, screen origin), then one line
//                                    per control: name class visible enabled checked x y w h text
//   e2e_dialog click NAME            a click on a control (RGBGM.0 .. RGBGM.2: radio items)
//   e2e_dialog type TEXT             types TEXT into the password field, key by key
//   e2e_dialog open-file PATH        answers the open-file dialog with PATH ("-": cancels it)
//   e2e_dialog browse PATH           answers the folder browser with PATH ("-": cancels it)
//   e2e_dialog message               prints the message box's text and presses its button
//   e2e_dialog font-dialog ok|-      prints the font dialog's chosen face ("selected" FACE),
//                                    every face it lists ("face" FACE) and every other choice it
//                                    offers ("offers" style|size|...), then presses OK or Cancel
//   e2e_dialog gone                  waits until the settings dialog has closed
#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "saver/settings/settings_dialog_layout.h"

namespace {

using kumoyomi::kDialogDesign;

constexpr DWORD kWaitMs = 30000;

std::string Utf8(const std::wstring& w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string s(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, s.data(), n, nullptr, nullptr);
  return s;
}

void Print(const std::string& line) {
  DWORD written = 0;
  const std::string l = line + "\n";
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), l.data(), DWORD(l.size()), &written, nullptr);
}

std::wstring Text(HWND h) {
  wchar_t buf[1024] = L"";
  // The window's own text first (no message: a busy window cannot stall us), then what the
  // control answers, for controls that keep their text themselves (edits).
  if (InternalGetWindowText(h, buf, 1024) > 0) return buf;
  DWORD_PTR n = 0;
  SendMessageTimeoutW(h, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG, 5000, &n);
  return buf;
}

std::wstring ClassOf(HWND h) {
  wchar_t buf[256] = L"";
  GetClassNameW(h, buf, 256);
  return buf;
}

// Polls find until it gives a window or the time is up.
template <typename F>
HWND WaitFor(F find, DWORD ms = kWaitMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (HWND h = find()) return h;
    if (GetTickCount() - start >= ms) return nullptr;
    Sleep(100);
  }
}

HWND FindForm() {
  HWND h = FindWindowW(L"TKumoyomiSaverSetteiForm", nullptr);
  return h && IsWindowVisible(h) ? h : nullptr;
}

// A visible system dialog (class #32770) owned by the settings dialog, with the given title
// (any title when empty) and, when given, a child of that class.
HWND FindOwnedDialog(const std::wstring& title, const wchar_t* child_class = nullptr) {
  struct Search {
    HWND form;
    const std::wstring* title;
    const wchar_t* child_class;
    HWND found;
  } s{FindWindowW(L"TKumoyomiSaverSetteiForm", nullptr), &title, child_class, nullptr};  // shown or not
  if (!s.form) return nullptr;
  EnumWindows(
      [](HWND h, LPARAM lp) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(lp);
        if (!IsWindowVisible(h) || ClassOf(h) != L"#32770") return TRUE;
        HWND owner = GetWindow(h, GW_OWNER);
        if (owner != s.form) return TRUE;
        if (!s.title->empty() && Text(h) != *s.title) return TRUE;
        if (s.child_class && !FindWindowExW(h, nullptr, s.child_class, nullptr)) {
          // The tree of the folder browser sits one level down.
          bool nested = false;
          for (HWND c = GetWindow(h, GW_CHILD); c && !nested; c = GetWindow(c, GW_HWNDNEXT))
            nested = FindWindowExW(c, nullptr, s.child_class, nullptr) != nullptr;
          if (!nested) return TRUE;
        }
        s.found = h;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

HWND Control(HWND form, const std::wstring& name) {
  const std::string n = Utf8(name);
  if (n.rfind("RGBGM.", 0) == 0) return GetDlgItem(form, kumoyomi::kFirstRadioItemId + (n[6] - '0'));
  for (size_t i = 0; i < kDialogDesign.size(); ++i)
    if (kDialogDesign[i].name == n) return GetDlgItem(form, kumoyomi::kFirstControlId + int(i));
  return nullptr;
}

void Press(HWND dialog, int id) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

bool WaitGone(HWND h) {
  return WaitFor([&]() -> HWND { return IsWindow(h) && IsWindowVisible(h) ? nullptr : HWND(1); }) != nullptr;
}

int State() {
  HWND form = WaitFor(FindForm);
  if (!form) return 1;
  // Answered once the dialog's thread is back in a message loop: a handler that was still
  // running (after a system dialog closed) has finished, and the controls show its result.
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(form, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &ignored);
  RECT r{};
  GetClientRect(form, &r);
  POINT origin{0, 0};
  ClientToScreen(form, &origin);
  char head[96];
  std::snprintf(head, sizeof head, "client\t%ld\t%ld\t%ld\t%ld", r.right, r.bottom, origin.x, origin.y);
  Print(head);
  const auto line = [&](const std::string& name, HWND h) {
    const bool check = (GetWindowLongW(h, GWL_STYLE) & 0x0F) != BS_OWNERDRAW && ClassOf(h) == L"Button";
    const LRESULT checked = check ? SendMessageW(h, BM_GETCHECK, 0, 0) : 0;
    RECT cr{};
    GetWindowRect(h, &cr);
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&cr), 2);
    char geo[96];
    std::snprintf(geo, sizeof geo, "%ld\t%ld\t%ld\t%ld", cr.left, cr.top, cr.right - cr.left, cr.bottom - cr.top);
    Print(name + "\t" + Utf8(ClassOf(h)) + "\t" + (IsWindowVisible(h) ? "1" : "0") + "\t" +
          (IsWindowEnabled(h) ? "1" : "0") + "\t" + (checked == BST_CHECKED ? "1" : "0") + "\t" + geo + "\t" +
          Utf8(Text(h)));
  };
  for (size_t i = 0; i < kDialogDesign.size(); ++i)
    if (HWND h = GetDlgItem(form, kumoyomi::kFirstControlId + int(i))) line(std::string(kDialogDesign[i].name), h);
  for (int k = 0; k < 3; ++k)
    if (HWND h = GetDlgItem(form, kumoyomi::kFirstRadioItemId + k)) line("RGBGM." + std::to_string(k), h);
  return 0;
}

int Click(const std::wstring& name) {
  HWND form = WaitFor(FindForm);
  HWND h = form ? Control(form, name) : nullptr;
  if (!h) return 1;
  if (ClassOf(h) == L"Static") {
    const int id = GetDlgCtrlID(h);
    PostMessageW(form, WM_COMMAND, MAKEWPARAM(id, STN_CLICKED), reinterpret_cast<LPARAM>(h));
  } else {
    PostMessageW(h, BM_CLICK, 0, 0);
  }
  return 0;
}

int Type(const std::wstring& text) {
  HWND form = WaitFor(FindForm);
  HWND edit = form ? Control(form, L"EditPassWord") : nullptr;
  if (!edit) return 1;
  for (wchar_t c : text) SendMessageTimeoutW(edit, WM_CHAR, c, 1, SMTO_ABORTIFHUNG, 5000, nullptr);
  return 0;
}

int OpenFile(const std::wstring& path) {
  HWND dlg = WaitFor([] { return FindOwnedDialog(L"BGMの指定"); });
  if (!dlg) return 1;
  if (path == L"-") {
    Press(dlg, IDCANCEL);
    return WaitGone(dlg) ? 0 : 1;
  }
  // The file name box: an edit (edt1) or the edit somewhere inside a combo box (cmb13).
  HWND name = GetDlgItem(dlg, 0x480);
  for (HWND outer = GetDlgItem(dlg, 0x47C); !name && outer;) {
    name = FindWindowExW(outer, nullptr, L"Edit", nullptr);
    outer = FindWindowExW(outer, nullptr, nullptr, nullptr);
  }
  if (!name) return 1;
  SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
  Press(dlg, IDOK);
  return WaitGone(dlg) ? 0 : 1;
}

int Browse(const std::wstring& path) {
  HWND dlg = WaitFor([] { return FindOwnedDialog(L"", L"SysTreeView32"); });
  if (!dlg) return 1;
  if (path != L"-") {
    // BFFM_SETSELECTION takes the path by address: it has to be in the browser's process.
    DWORD pid = 0;
    GetWindowThreadProcessId(dlg, &pid);
    HANDLE proc = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, pid);
    if (!proc) return 1;
    const SIZE_T bytes = (path.size() + 1) * sizeof(wchar_t);
    void* remote = VirtualAllocEx(proc, nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    bool ok = remote && WriteProcessMemory(proc, remote, path.c_str(), bytes, nullptr);
    // Wine's browser fills its tree a level at a time: a selection made while it is still
    // filling stops half-way, so the browser gets time first, and the selection is repeated.
    for (int pass = 0; ok && pass < 2; ++pass) {
      Sleep(1500);
      DWORD_PTR r = 0;
      ok = SendMessageTimeoutW(dlg, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(remote), SMTO_ABORTIFHUNG,
                               20000, &r) != 0;
    }
    if (remote) VirtualFreeEx(proc, remote, 0, MEM_RELEASE);
    CloseHandle(proc);
    if (!ok) return 1;
    Sleep(500);
    Press(dlg, IDOK);
  } else {
    Press(dlg, IDCANCEL);
  }
  return WaitGone(dlg) ? 0 : 1;
}

int Message() {
  HWND box = WaitFor([] { return FindOwnedDialog(L""); });
  if (!box) return 1;
  std::wstring text;
  for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (ClassOf(c) == L"Static" && !Text(c).empty()) text += Text(c);
  }
  Print("title\t" + Utf8(Text(box)));
  // Line breaks as \r, so that the message stays on one output line.
  std::string t = Utf8(text);
  std::string escaped;
  for (char ch : t) {
    if (ch == '\r') escaped += "\\r";
    else if (ch == '\n') escaped += "\\n";
    else escaped += ch;
  }
  Print("text\t" + escaped);
  Press(box, IDOK);
  return WaitGone(box) ? 0 : 1;
}

int FontDialog(const std::wstring& answer) {
  constexpr int kFaceList = 0x470;  // cmb1
  HWND dlg = WaitFor([] {
    HWND d = FindOwnedDialog(L"");
    return d && GetDlgItem(d, kFaceList) ? d : nullptr;
  });
  if (!dlg) return 1;
  HWND faces = GetDlgItem(dlg, kFaceList);
  Print("selected\t" + Utf8(Text(faces)));
  DWORD_PTR count = 0;
  SendMessageTimeoutW(faces, CB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &count);
  for (DWORD_PTR i = 0; i < count && i < 4096; ++i) {
    wchar_t face[LF_FACESIZE + 1] = L"";
    DWORD_PTR length = 0;
    SendMessageTimeoutW(faces, CB_GETLBTEXTLEN, i, 0, SMTO_ABORTIFHUNG, 5000, &length);
    if (length > LF_FACESIZE) continue;
    SendMessageTimeoutW(faces, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(face), SMTO_ABORTIFHUNG, 5000, nullptr);
    Print("face\t" + Utf8(face));
  }
  // The choices besides the face that the user can make ("offers" NAME): visible and enabled.
  const struct { int id; const char* name; } choices[] = {
      {0x471, "style"}, {0x472, "size"}, {0x473, "colour"}, {0x474, "script"}, {0x410, "strikeout"},
      {0x411, "underline"}};
  for (const auto& c : choices) {
    HWND h = GetDlgItem(dlg, c.id);
    if (h && IsWindowVisible(h) && IsWindowEnabled(h)) Print(std::string("offers\t") + c.name);
  }
  Press(dlg, answer == L"ok" ? IDOK : IDCANCEL);
  return WaitGone(dlg) ? 0 : 1;
}

// Holds a file open without sharing, as a backup tool or a virus scan may, for ms
// milliseconds; creates the file marker once it holds it.
int Hold(const std::wstring& path, const std::wstring& ms, const std::wstring& marker) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  HANDLE mark = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (mark != INVALID_HANDLE_VALUE) CloseHandle(mark);
  Sleep(static_cast<DWORD>(std::wcstoul(ms.c_str(), nullptr, 10)));
  CloseHandle(file);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring cmd = argc > 1 ? argv[1] : L"";
  const std::wstring arg = argc > 2 ? argv[2] : L"";
  if (cmd == L"state") return State();
  if (cmd == L"click" && argc == 3) return Click(arg);
  if (cmd == L"type" && argc == 3) return Type(arg);
  if (cmd == L"open-file" && argc == 3) return OpenFile(arg);
  if (cmd == L"browse" && argc == 3) return Browse(arg);
  if (cmd == L"message") return Message();
  if (cmd == L"font-dialog" && argc == 3) return FontDialog(arg);
  if (cmd == L"hold" && argc == 5) return Hold(arg, argv[3], argv[4]);
  if (cmd == L"gone") {
    HWND form = FindForm();
    return !form || WaitGone(form) ? 0 : 1;
  }
  std::fputs("usage: e2e_dialog state|click NAME|type TEXT|open-file PATH|browse PATH|message|font-dialog ok|-|gone|hold PATH MS MARKER\n", stderr);
  return 2;
}
