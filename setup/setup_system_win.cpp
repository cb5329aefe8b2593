/*
 * Carries out the installer's requests to Windows: dialogs, the installed-apps entry, the screen
 * saver setting, the silent run's log, and starting programs with the signed-in user's rights.
 * Documents and programs are both started through the COM objects of the desktop's shell, so COM
 * must be initialised on the calling thread. The task dialogs share one frame and fall back to
 * message boxes when they cannot be shown. The installer reads its own file through self_, a
 * handle already open, after comparing it with the file the process image was mapped from.
 */
#include "setup/setup_system_win.h"

#include <commctrl.h>
#include <exdisp.h>
#include <shellapi.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>
#include <psapi.h>

#include <string>

#include "base/system_dirs.h"
#include "base/wide_text_win.h"
#include "setup/setup_file_system_win.h"

namespace kumoyomi::setup {
namespace {

// Ends with a backslash because UninstallKey appends the key name directly, giving
// "...\Uninstall\KumoyomiSaver".
constexpr wchar_t kUninstallRoot[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";
constexpr wchar_t kScreenSaverValue[] = L"SCRNSAVE.EXE";
// Must differ from IDOK and IDCANCEL, since ShowInstalledMessage tells the buttons apart by this
// number alone.
constexpr int kOpenSettingsId = 100;

std::wstring UninstallKey() { return kUninstallRoot + Wide(kUninstallKeyName); }

// Starts file through the desktop's shell (Explorer, running as the signed-in user), the
// documented way for an elevated program to start something without its rights. False where
// there is no such shell (Wine, a session without Explorer).
bool ExecuteThroughDesktop(const std::wstring& file, const std::wstring& parameters) {
  IShellWindows* windows = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_PPV_ARGS(&windows))))
    return false;
  bool done = false;
  // A zeroed VARIANT is VT_EMPTY, which the shell reads as an argument left out. CSIDL_DESKTOP as
  // the location asks for the desktop itself, not for a folder window.
  VARIANT location{}, empty{};
  location.vt = VT_I4;
  location.lVal = CSIDL_DESKTOP;
  long hwnd = 0;
  IDispatch* desktop = nullptr;
  // Compared with S_OK because SUCCEEDED would also accept S_FALSE, a success code that need not
  // come with an object.
  if (windows->FindWindowSW(&location, &empty, SWC_DESKTOP, &hwnd, SWFO_NEEDDISPATCH, &desktop) == S_OK && desktop) {
    IServiceProvider* services = nullptr;
    IShellBrowser* browser = nullptr;
    IShellView* view = nullptr;
    IDispatch* background = nullptr;
    IShellFolderViewDual* folder_view = nullptr;
    IDispatch* application = nullptr;
    IShellDispatch2* shell = nullptr;
    // The walk goes from the desktop window to its browser, its view, the view's background object
    // and at last the Application object, whose ShellExecute runs inside Explorer. Each call needs
    // the pointer from the one before; the first failure stops the chain and leaves the later
    // pointers null.
    if (SUCCEEDED(desktop->QueryInterface(IID_PPV_ARGS(&services))) &&
        SUCCEEDED(services->QueryService(SID_STopLevelBrowser, IID_PPV_ARGS(&browser))) &&
        SUCCEEDED(browser->QueryActiveShellView(&view)) &&
        SUCCEEDED(view->GetItemObject(SVGIO_BACKGROUND, IID_PPV_ARGS(&background))) &&
        SUCCEEDED(background->QueryInterface(IID_PPV_ARGS(&folder_view))) &&
        SUCCEEDED(folder_view->get_Application(&application)) &&
        SUCCEEDED(application->QueryInterface(IID_PPV_ARGS(&shell)))) {
      BSTR name = SysAllocString(file.c_str());
      VARIANT args{}, dir{}, verb{}, show{};
      if (!parameters.empty()) {
        args.vt = VT_BSTR;
        args.bstrVal = SysAllocString(parameters.c_str());
      }
      show.vt = VT_I4;
      show.lVal = SW_SHOWNORMAL;
      // True means that the shell took the call, not that the program has finished. SysAllocString
      // gives null when memory runs out, which counts as a failure here.
      done = name && SUCCEEDED(shell->ShellExecute(name, args, dir, verb, show));
      // Frees the parameter string held in args and does nothing when args stayed empty. name is a
      // bare BSTR outside any VARIANT, so it is freed separately.
      VariantClear(&args);
      SysFreeString(name);
    }
    // Runs after a partly failed walk too, which is why the pointers start as null and are tested.
    // The order is the reverse of acquisition, with desktop last.
    for (IUnknown* u : std::initializer_list<IUnknown*>{shell, application, folder_view, background, view, browser,
                                                        services, desktop})
      if (u) u->Release();
  }
  windows->Release();
  return done;
}

// The file the process image was mapped from, opened for its identity only; it names that
// file as it is called now, whatever the path the program was started by names.
HANDLE OpenImageFile() {
  // A result that fills the buffer may be cut short, so it is treated as a failure instead of
  // being opened as a different name.
  std::wstring name(1024, L'\0');
  const DWORD n = K32GetMappedFileNameW(GetCurrentProcess(), GetModuleHandleW(nullptr), name.data(), DWORD(name.size()));
  if (n == 0 || n >= name.size()) return INVALID_HANDLE_VALUE;
  name.resize(n);
  // Windows names the device ("\Device\HarddiskVolume3\..."), Wine the drive ("\??\C:\...").
  const std::wstring path = name.rfind(L"\\??\\", 0) == 0 ? L"\\\\?\\" + name.substr(4) : L"\\\\?\\GLOBALROOT" + name;
  // Asks for attributes alone and shares everything, so it does not clash with handles already
  // open on the same file.
  return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

}  // namespace

// Expects a bare CR as the line break, as the texts of the installer have it: "a\rb" becomes
// "a\r\nb". Text that already has CR LF would get a second LF.
std::wstring WindowsLines(std::u16string_view s) {
  std::wstring out;
  for (char16_t c : s) {
    out += wchar_t(c);
    if (c == u'\r') out += L'\n';
  }
  return out;
}

HICON SetupIcon() {
  // The program's own icon when it carries one, else Windows' icon for programs.
  HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  // LoadIconW returns shared icons, so callers must not destroy the handle.
  return icon ? icon : LoadIconW(nullptr, IDI_APPLICATION);
}

// Sharing for reading alone keeps others from writing, renaming or deleting the file for as long
// as the handle is open. The caller owns the handle; an unknown path and a failed open both give
// INVALID_HANDLE_VALUE.
HANDLE OpenOwnFile() {
  const std::u16string path = ProgramPath();
  if (path.empty()) return INVALID_HANDLE_VALUE;
  return CreateFileW(W(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The file index is a 64-bit number in two halves, unique within one volume, hence the serial
// number beside it. Both handles must be open during the comparison; if either query fails the
// files count as different.
bool SameFile(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION x{}, y{};
  return GetFileInformationByHandle(a, &x) && GetFileInformationByHandle(b, &y) &&
         x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
         x.nFileIndexLow == y.nFileIndexLow;
}

std::u16string Win32System::WindowsDirectory() { return kumoyomi::WindowsDirectory(); }

std::u16string Win32System::SelfPath() { return ProgramPath(); }

std::unique_ptr<ReadableFile> Win32System::OpenSelf() {
  if (self_ == INVALID_HANDLE_VALUE) return nullptr;
  HANDLE image = OpenImageFile();
  // Compared before image is closed, because a file index is sure to name the same file only while
  // the file is open.
  const bool same = image != INVALID_HANDLE_VALUE && SameFile(self_, image);
  if (image != INVALID_HANDLE_VALUE) CloseHandle(image);
  HANDLE copy = nullptr;
  // The reader gets a duplicate, so self_ is not handed over and keeps its hold on the file.
  if (!same || !DuplicateHandle(GetCurrentProcess(), self_, GetCurrentProcess(), &copy, 0, FALSE,
                                DUPLICATE_SAME_ACCESS))
    return nullptr;
  LARGE_INTEGER start{};
  // Duplicated handles share one file position, so an earlier reader may have left it at the end.
  // For the same reason two readers from this method must not be used at once.
  SetFilePointerEx(copy, start, nullptr, FILE_BEGIN);
  return ReaderOf(copy);
}

namespace {

// The frame every task dialog of the installer shares: its owner, caption and flags; the
// caller adds the content and the buttons.
TASKDIALOGCONFIG TaskDialogFrame(HWND owner, const std::wstring& caption, TASKDIALOG_FLAGS flags) {
  // The config keeps a pointer into caption, not a copy, so the caller's string must live until
  // the dialog has closed. The cancellation flag lets Esc and the close box end the dialog even
  // without a cancel button; both report IDCANCEL.
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = owner;
  config.dwFlags = flags | TDF_ALLOW_DIALOG_CANCELLATION;
  config.pszWindowTitle = caption.c_str();
  return config;
}

}  // namespace

void Win32System::ShowMessage(const std::u16string& text) {
  MessageBoxW(hwnd_, WindowsLines(text).c_str(), Wide(caption_).c_str(), MB_OK | MB_ICONINFORMATION);
}

bool Win32System::ShowError(const std::u16string& text, bool retry) {
  // Kept in named variables because the buttons and the config hold raw pointers to their
  // characters until the dialog returns.
  const std::wstring caption = Wide(caption_), content = WindowsLines(text), again = Wide(kRetryButton),
                     cancel = Wide(kCancelButton);
  const TASKDIALOG_BUTTON buttons[] = {{IDRETRY, again.c_str()}, {IDCANCEL, cancel.c_str()}};
  TASKDIALOGCONFIG config = TaskDialogFrame(hwnd_, caption, TDF_POSITION_RELATIVE_TO_WINDOW);
  config.pszMainIcon = TD_ERROR_ICON;
  config.pszContent = content.c_str();
  // Without retry the custom buttons are not attached, so IDRETRY cannot come back and the result
  // is false.
  if (retry) {
    config.pButtons = buttons;
    config.cButtons = 2;
    config.nDefaultButton = IDRETRY;
  } else {
    config.dwCommonButtons = TDCBF_OK_BUTTON;
  }
  int pressed = 0;
  if (SUCCEEDED(TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) return pressed == IDRETRY;
  // No task dialogs (common controls 6 missing): the system's own buttons.
  return MessageBoxW(hwnd_, content.c_str(), caption.c_str(), MB_ICONERROR | (retry ? MB_RETRYCANCEL : MB_OK)) ==
         IDRETRY;
}

bool Win32System::ShowInstalledMessage(const std::u16string& text) {
  const std::wstring caption = Wide(caption_), content = WindowsLines(text), open = Wide(kOpenSettingsButton);
  const TASKDIALOG_BUTTON buttons[] = {{kOpenSettingsId, open.c_str()}};
  TASKDIALOGCONFIG config =
      TaskDialogFrame(hwnd_, caption, TDF_USE_HICON_MAIN | TDF_POSITION_RELATIVE_TO_WINDOW);
  config.dwCommonButtons = TDCBF_OK_BUTTON;
  config.hMainIcon = SetupIcon();
  config.pszContent = content.c_str();
  config.pButtons = buttons;
  config.cButtons = 1;
  // Enter just closes the message; opening the settings takes a deliberate choice.
  config.nDefaultButton = IDOK;
  int pressed = 0;
  if (SUCCEEDED(TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) return pressed == kOpenSettingsId;
  ShowMessage(text);  // no task dialogs (common controls 6 missing): the message alone
  return false;
}

RemovalAnswer Win32System::ConfirmRemoval() {
  const std::wstring caption = Wide(kRemovalCaption), question = Wide(kRemovalQuestion),
                     tick = Wide(kRemovalUserFiles), remove = Wide(kRemoveButton), cancel = Wide(kCancelButton);
  const TASKDIALOG_BUTTON buttons[] = {{IDOK, remove.c_str()}, {IDCANCEL, cancel.c_str()}};
  TASKDIALOGCONFIG config = TaskDialogFrame(hwnd_, caption, TDF_USE_HICON_MAIN);
  config.hMainIcon = SetupIcon();
  config.pszMainInstruction = question.c_str();
  config.pszVerificationText = tick.c_str();
  config.pButtons = buttons;
  config.cButtons = 2;
  // Enter cancels, so a hasty key press removes nothing.
  config.nDefaultButton = IDCANCEL;
  int pressed = 0;
  BOOL ticked = FALSE;
  // The tick counts only together with the remove button: ticking the box and then cancelling
  // gives {false, false}.
  if (SUCCEEDED(TaskDialogIndirect(&config, &pressed, nullptr, &ticked)))
    return {pressed == IDOK, pressed == IDOK && ticked};
  // Without task dialogs: the question alone; the user's files stay.
  const bool yes = MessageBoxW(hwnd_, question.c_str(), caption.c_str(), MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
  return {yes, false};
}

bool Win32System::OpenDocument(const std::u16string& path) { return ExecuteThroughDesktop(Wide(path), L""); }

bool Win32System::RunAsUser(const std::u16string& program, const std::u16string& parameters) {
  std::wstring file = Wide(program);
  // For example, "control.exe" becomes "C:\Windows\System32\control.exe", while a name with a
  // backslash is passed on as it is.
  if (file.find(L'\\') == std::wstring::npos) {
    // A bare name is a program of the system folder, never one found elsewhere.
    wchar_t system[MAX_PATH] = L"";
    const UINT n = GetSystemDirectoryW(system, MAX_PATH);
    // GetSystemDirectoryW returns 0 on failure and the size it needs when the buffer is too small;
    // in both cases there is no usable path.
    if (n == 0 || n >= MAX_PATH) return false;
    file = std::wstring(system) + L"\\" + file;
  }
  return ExecuteThroughDesktop(file, Wide(parameters));
}

void Win32System::CloseWindow() {
  if (hwnd_) DestroyWindow(hwnd_);
}

bool Win32System::WriteUninstallEntry(const std::vector<RegistryValue>& values) {
  HKEY key = nullptr;
  // KEY_WOW64_64KEY selects the 64-bit view of the registry. Reading and deleting use the same
  // flag and must keep doing so, or they would look at another key. An existing key is opened, so
  // values not in the list stay as they were.
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, UninstallKey().c_str(), 0, nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY,
                      nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  bool ok = true;
  for (const RegistryValue& v : values) {
    const std::wstring name = Wide(v.name);
    LSTATUS r;
    if (const auto* text = std::get_if<std::u16string>(&v.value)) {
      const std::wstring w = Wide(*text);
      // The size is in bytes and includes the terminating null: "1.0.0" takes (5 + 1) * 2 = 12.
      r = RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(w.c_str()),
                         DWORD((w.size() + 1) * sizeof(wchar_t)));
    } else {
      const DWORD n = std::get<uint32_t>(v.value);
      r = RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), sizeof n);
    }
    // One failed value does not stop the rest; the result is false, and the values already written
    // stay.
    ok = ok && r == ERROR_SUCCESS;
  }
  RegCloseKey(key);
  return ok;
}

std::optional<uint32_t> Win32System::ReadUninstallNumber(const std::u16string& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, UninstallKey().c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) !=
      ERROR_SUCCESS)
    return std::nullopt;
  DWORD n = 0, size = sizeof n;
  // The type filter makes a value that is not a REG_DWORD fail, so the caller gets std::nullopt
  // and can tell it from a stored 0.
  const LSTATUS r = RegGetValueW(key, nullptr, Wide(name).c_str(), RRF_RT_REG_DWORD, nullptr, &n, &size);
  RegCloseKey(key);
  if (r != ERROR_SUCCESS) return std::nullopt;
  return n;
}

bool Win32System::DeleteUninstallEntry() {
  const LSTATUS r = RegDeleteKeyExW(HKEY_LOCAL_MACHINE, UninstallKey().c_str(), KEY_WOW64_64KEY, 0);
  // An entry that is already gone counts as success, so a removal can be repeated. RegDeleteKeyExW
  // does not delete a key that has subkeys.
  return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND;
}

std::u16string Win32System::CurrentScreenSaver() {
  wchar_t value[MAX_PATH * 2] = L"";
  // Counted in bytes here, while GetLongPathNameW below counts characters. A longer value makes
  // the read fail and is reported as empty.
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, kDesktopKey, kScreenSaverValue, RRF_RT_REG_SZ, nullptr, value, &size) !=
      ERROR_SUCCESS)
    return u"";
  // Windows may have written the short (8.3) form of the path.
  wchar_t long_path[MAX_PATH * 2] = L"";
  const DWORD n = GetLongPathNameW(value, long_path, MAX_PATH * 2);
  // The long form cannot be found when the file no longer exists; the stored text is then returned
  // unchanged.
  return U16(n > 0 && n < MAX_PATH * 2 ? long_path : value);
}

bool Win32System::ClearScreenSaver() {
  // No value is how Windows stores "(なし)".
  const LSTATUS r = RegDeleteKeyValueW(HKEY_CURRENT_USER, kDesktopKey, kScreenSaverValue);
  return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND;
}

void Win32System::WriteLog(const std::vector<std::u16string>& lines) {
  wchar_t temp[MAX_PATH + 1] = L"", long_temp[MAX_PATH + 1] = L"";
  const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
  if (n == 0 || n > MAX_PATH) return;
  // The long form, which the check against the file's final path below compares with.
  const DWORD m = GetLongPathNameW(temp, long_temp, MAX_PATH + 1);
  // GetTempPathW ends its result with a backslash, so the file name follows directly.
  const std::wstring path = std::wstring(m > 0 && m <= MAX_PATH ? long_temp : temp) + Wide(kLogFileName);
  std::string text = "\xEF\xBB\xBF";  // UTF-8, marked so that Notepad reads it as such
  for (const std::u16string& line : lines) {
    const std::wstring w = WindowsLines(line);
    std::wstring flat;
    // WindowsLines has turned each CR into CR LF, so a break inside a message ends up as two
    // spaces.
    for (wchar_t c : w) flat += (c == L'\r' || c == L'\n') ? L' ' : c;  // one line a failure
    // The first call only measures: "くも" needs 6 bytes. An empty line measures 0 and adds just its
    // CR LF.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, flat.c_str(), int(flat.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(bytes, '\0');
    WideCharToMultiByte(CP_UTF8, 0, flat.c_str(), int(flat.size()), utf8.data(), bytes, nullptr, nullptr);
    text += utf8 + "\r\n";
  }
  // %TEMP% is the user's: a link planted there under the log's name is not written through.
  // An existing log is opened without being truncated, checked, and only then emptied.
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  // Only a file that is not there leads to creating one; a log that is denied or in use is left
  // alone. CREATE_NEW fails if something has taken the name in the meantime.
  if (f == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND)
    f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  // The check must come first: when it finds that the handle leads elsewhere, SetEndOfFile is not
  // reached and that file keeps its content. The file position is still 0, so SetEndOfFile cuts
  // the log to nothing.
  if (LeadsElsewhere(f, U16(path)) || !SetEndOfFile(f)) {
    CloseHandle(f);
    return;
  }
  DWORD written = 0;
  WriteFile(f, text.data(), DWORD(text.size()), &written, nullptr);
  CloseHandle(f);
}

}  // namespace kumoyomi::setup
