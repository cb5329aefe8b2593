// Drives a window's buttons for the end-to-end tests, as a user's click would.
//   e2e_click click WINDOW BUTTON   WINDOW: title or class of a visible top-level window;
//                                   BUTTON: a child's text, or #ID for a control id.
//                                   Sends the parent the click's WM_COMMAND (posted: a modal
//                                   box that the click opens cannot stall us).
//   e2e_click press WINDOW BUTTON   BM_CLICK to the button itself, as a mouse click would
//                                   (a check box toggles).
//   e2e_click texts WINDOW          the texts of its children, one a line, UTF-8, with line
//                                   breaks written as "\n"; first line: "pid<TAB>client w h".
//   e2e_click chars WINDOW TEXT     posts WM_CHAR for each UTF-16 unit of TEXT, as an input
//                                   method does when it commits what was typed.
//   e2e_click fits WINDOW           for each static text of it: "fits 1" when every line of
//                                   it is narrower than the control (Windows breaks none of
//                                   them), else "fits 0 <the widest line>"
//   e2e_click edit WINDOW           the whole text its first edit control holds (asked with
//                                   WM_GETTEXT: an edit keeps its text itself), UTF-8.
// Exit code 0 when the window (and button) was found, 1 otherwise.
#include <windows.h>

#include <string>

namespace {

struct Search {
  const wchar_t* name;
  HWND found = nullptr;
};

BOOL CALLBACK FindTop(HWND hwnd, LPARAM lp) {
  auto* s = reinterpret_cast<Search*>(lp);
  wchar_t cls[256] = L"", title[512] = L"";
  GetClassNameW(hwnd, cls, 256);
  InternalGetWindowText(hwnd, title, 512);
  if (IsWindowVisible(hwnd) && (!lstrcmpW(cls, s->name) || !lstrcmpW(title, s->name))) {
    s->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK FindChild(HWND hwnd, LPARAM lp) {
  auto* s = reinterpret_cast<Search*>(lp);
  wchar_t text[512] = L"";
  InternalGetWindowText(hwnd, text, 512);
  const bool by_id = s->name[0] == L'#' && GetDlgCtrlID(hwnd) == _wtoi(s->name + 1);
  if (by_id || !lstrcmpW(text, s->name)) {
    s->found = hwnd;
    return FALSE;
  }
  return TRUE;
}

void Out(const std::wstring& w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), int(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.c_str(), int(w.size()), s.data(), n, nullptr, nullptr);
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), s.data(), DWORD(s.size()), &written, nullptr);
}

BOOL CALLBACK PrintFits(HWND hwnd, LPARAM) {
  wchar_t cls[64] = L"", text[2048] = L"";
  GetClassNameW(hwnd, cls, 64);
  InternalGetWindowText(hwnd, text, 2048);
  if (lstrcmpiW(cls, L"Static") || !text[0]) return TRUE;
  RECT client{};
  GetClientRect(hwnd, &client);
  // The control's font, or the message font a message box draws with when it names none.
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)), made = nullptr;
  if (!font) {
    NONCLIENTMETRICSW ncm{};
    ncm.cbSize = sizeof ncm;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0))
      font = made = CreateFontIndirectW(&ncm.lfMessageFont);
  }
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, font);
  std::wstring widest;
  LONG widest_w = 0;
  for (const wchar_t* p = text; *p;) {
    const wchar_t* end = p;
    while (*end && *end != L'\r' && *end != L'\n') ++end;
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, p, int(end - p), &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
    if (r.right > widest_w) widest_w = r.right, widest.assign(p, end);
    p = *end ? end + 1 : end;
  }
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  if (made) DeleteObject(made);
  Out(widest_w <= client.right ? L"fits 1\n" : L"fits 0 " + widest + L"\n");
  return TRUE;
}

BOOL CALLBACK PrintChild(HWND hwnd, LPARAM) {
  wchar_t text[2048] = L"";
  InternalGetWindowText(hwnd, text, 2048);
  std::wstring line;
  for (const wchar_t* p = text; *p; ++p) {
    if (*p == L'\r' && p[1] == L'\n') continue;
    if (*p == L'\r' || *p == L'\n') line += L"\\n";
    else line += *p;
  }
  Out(line + L"\n");
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  Search top{argv[2]};
  EnumWindows(FindTop, reinterpret_cast<LPARAM>(&top));
  if (!top.found) return 1;
  if (!lstrcmpW(argv[1], L"texts")) {
    DWORD pid = 0;
    GetWindowThreadProcessId(top.found, &pid);
    RECT r{};
    GetClientRect(top.found, &r);
    Out(std::to_wstring(pid) + L"\tclient " + std::to_wstring(r.right) + L" " + std::to_wstring(r.bottom) + L"\n");
    EnumChildWindows(top.found, PrintChild, 0);
    return 0;
  }
  if (!lstrcmpW(argv[1], L"chars") && argc == 4) {
    for (const wchar_t* c = argv[3]; *c; ++c)
      if (!PostMessageW(top.found, WM_CHAR, static_cast<WPARAM>(*c), 1)) return 1;
    return 0;
  }
  if (!lstrcmpW(argv[1], L"fits")) {
    EnumChildWindows(top.found, PrintFits, 0);
    return 0;
  }
  if (!lstrcmpW(argv[1], L"edit")) {
    HWND edit = FindWindowExW(top.found, nullptr, L"Edit", nullptr);
    if (!edit) return 1;
    DWORD_PTR n = 0;
    SendMessageTimeoutW(edit, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &n);
    std::wstring text(n + 1, L'\0');
    SendMessageTimeoutW(edit, WM_GETTEXT, n + 1, reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 5000, &n);
    text.resize(n);
    Out(text);
    return 0;
  }
  if ((!lstrcmpW(argv[1], L"click") || !lstrcmpW(argv[1], L"press")) && argc == 4) {
    Search button{argv[3]};
    EnumChildWindows(top.found, FindChild, reinterpret_cast<LPARAM>(&button));
    if (!button.found) return 1;
    if (!lstrcmpW(argv[1], L"press")) {
      PostMessageW(button.found, BM_CLICK, 0, 0);
      return 0;
    }
    PostMessageW(GetParent(button.found), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button.found), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button.found));
    return 0;
  }
  return 2;
}
