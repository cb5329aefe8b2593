/*
 * Carries out the installer's file work on Windows: opens and secures folders, copies through
 * reader and writer objects, renames files into place and deletes them. OpenFolder and
 * CreateFolder put checked folder handles into held_, and Open then reaches entries directly
 * inside a held folder relative to that handle, or by full path when the parent is not held. Open
 * compares what it opened with what was asked for and refuses links. Failures are translated into
 * last_, which later failures overwrite, so it has to be read right after a call has failed. A
 * typical copy runs CreateNew, Write, Commit and then Replace, with the target folder opened and
 * secured beforehand.
 */
#include "setup/setup_file_system_win.h"

#include <aclapi.h>
#include <sddl.h>
#include <winternl.h>

#include <algorithm>

#include "base/text.h"
#include "base/wide_text_win.h"

namespace kumoyomi::setup {
namespace {

// Splits at the last backslash: "C:\App\a.txt" gives "C:\App" and the leaf "a.txt". Without a
// backslash the result is empty and leaf is left untouched, so callers pass in an empty string. A
// path that ends in a backslash gives an empty leaf.
std::u16string ParentOf(const std::u16string& path, std::u16string* leaf) {
  const size_t slash = path.find_last_of(u'\\');
  if (slash == std::u16string::npos) return u"";
  if (leaf) *leaf = path.substr(slash + 1);
  return path.substr(0, slash);
}

DWORD Attributes(const std::u16string& path) { return GetFileAttributesW(W(path)); }

constexpr ULONG kFileOpenReparsePoint = 0x00200000;  // FILE_OPEN_REPARSE_POINT
// Dispositions for NtCreateFile: kFileOpen fails when the name is missing, kFileCreate fails when
// it already exists.
constexpr ULONG kFileOpen = 1, kFileCreate = 2;
constexpr FILE_INFORMATION_CLASS kFileRenameInformation = FILE_INFORMATION_CLASS(10);
// A held folder's handle: list it, make files in it, set its owner and rights, delete it.
constexpr ACCESS_MASK kHeldFolderAccess = FILE_LIST_DIRECTORY | FILE_ADD_FILE | FILE_TRAVERSE | FILE_READ_ATTRIBUTES |
                                          READ_CONTROL | WRITE_DAC | WRITE_OWNER | DELETE;

// The final path of a handle as the system names it, as "C:\..." (the "\\?\" gone).
std::u16string FinalPath(HANDLE h) {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    // On success the call returns the length without the terminator; with too small a buffer it
    // returns the size needed with it. A path of 300 characters first returns 301, the buffer
    // grows to 302, and the second call returns 300, which is less than the buffer size and ends
    // the loop.
    const DWORD n = GetFinalPathNameByHandleW(h, buf.data(), DWORD(buf.size()), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return u"";
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    buf.resize(n + 1);
  }
  std::u16string p = U16(buf);
  // The UNC form must be tested first, because the shorter prefix below matches it too.
  // "\\?\UNC\server\share" loses eight characters and gets two backslashes back: "\\server\share".
  if (p.rfind(u"\\\\?\\UNC\\", 0) == 0) return u"\\\\" + p.substr(8);
  if (p.rfind(u"\\\\?\\", 0) == 0) return p.substr(4);
  return p;
}

// A failed query counts as "not a directory".
bool IsDirectoryHandle(HANDLE h) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  return GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) &&
         (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Clears a read-only attribute through the handle: Windows neither deletes nor replaces a
// read-only file, and copies from a CD or an extracted archive may be read-only.
void MakeWritable(HANDLE h) {
  // The handle needs the rights to read and write attributes. The structure is filled from the
  // file first, so its times are written back as they were. A failure is not reported here; the
  // delete or rename that follows reports its own.
  FILE_BASIC_INFO basic{};
  if (GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic) &&
      (basic.FileAttributes & FILE_ATTRIBUTE_READONLY)) {
    basic.FileAttributes &= ~DWORD(FILE_ATTRIBUTE_READONLY);
    // Zero would mean "leave the attributes unchanged" to Windows, so a file whose only attribute
    // was read-only would stay read-only.
    if (!basic.FileAttributes) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(h, FileBasicInfo, &basic, sizeof basic);
  }
}

// What the elevated installer's token may do with a folder another account locked: open it
// whatever its DACL says (backup semantics), then give it a new owner.
void EnableOwnershipPrivileges() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return;
  // A privilege that the token lacks stays off and nothing is reported here; the open or the
  // change of owner that needed it then fails by itself.
  for (const wchar_t* name : {SE_RESTORE_NAME, SE_TAKE_OWNERSHIP_NAME}) {
    TOKEN_PRIVILEGES p{};
    p.PrivilegeCount = 1;
    p.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (LookupPrivilegeValueW(nullptr, name, &p.Privileges[0].Luid))
      AdjustTokenPrivileges(token, FALSE, &p, sizeof p, nullptr, nullptr);
  }
  CloseHandle(token);
}

// Owns the handle and closes it. The size is taken once, at construction, and is 0 when it cannot
// be read. The error pointer may be null; otherwise it points to the file system's last_, so the
// reader must not outlive that object.
class HandleReader : public ReadableFile {
 public:
  HandleReader(HANDLE h, FileError* error) : h_(h), error_(error) {
    LARGE_INTEGER size{};
    size_ = GetFileSizeEx(h, &size) ? uint64_t(size.QuadPart) : 0;
  }
  ~HandleReader() override { CloseHandle(h_); }
  std::optional<size_t> Read(uint8_t* into, size_t n) override {
    DWORD got = 0;
    // ReadFile counts in a DWORD, so one call asks for at most 1 GiB and may return less than n.
    // Zero means the end of the file; nullopt means a failure.
    if (!ReadFile(h_, into, DWORD(std::min<size_t>(n, 1 << 30)), &got, nullptr)) {
      if (error_) *error_ = FileError::kRead;
      return std::nullopt;
    }
    return got;
  }
  uint64_t Size() override { return size_; }

 private:
  HANDLE h_;
  FileError* error_;
  uint64_t size_ = 0;
};

// Owns a new file's handle until Commit or destruction. Destruction without Commit closes the file
// but neither flushes nor removes it. Here the error pointer must not be null.
class HandleWriter : public WritableFile {
 public:
  HandleWriter(HANDLE h, FileError* error) : h_(h), error_(error) {}
  ~HandleWriter() override {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  bool Write(const uint8_t* bytes, size_t n) override {
    while (n > 0) {
      DWORD done = 0;
      // WriteFile may take fewer bytes than offered, so the loop continues with the rest. A call
      // that takes none counts as a failure, since the loop could otherwise run forever.
      if (!WriteFile(h_, bytes, DWORD(std::min<size_t>(n, 1 << 30)), &done, nullptr) || done == 0) {
        *error_ = FileErrorOf(GetLastError());
        return false;
      }
      bytes += done, n -= done;
    }
    return true;
  }
  bool Commit() override {
    // The data is forced to disk before the caller renames the file into place. The handle is
    // closed even if the flush failed, and then marked invalid so that the destructor does not
    // close it again. Nothing can be written after this.
    const bool ok = FlushFileBuffers(h_) != 0;
    if (!ok) *error_ = FileErrorOf(GetLastError());
    const bool closed = CloseHandle(h_) != 0;
    h_ = INVALID_HANDLE_VALUE;
    return ok && closed;
  }

 private:
  HANDLE h_;
  FileError* error_;
};

// Holds the binary form of the descriptor text. If the conversion fails, sd stays null, which
// callers must test: creating with a null descriptor would give the default, inherited rights.
// LocalFree accepts null.
struct Descriptor {
  PSECURITY_DESCRIPTOR sd = nullptr;
  explicit Descriptor(FolderAccess access) {
    ConvertStringSecurityDescriptorToSecurityDescriptorW(FolderDescriptor(access).c_str(), SDDL_REVISION_1, &sd,
                                                         nullptr);
  }
  ~Descriptor() { LocalFree(sd); }
};

}  // namespace

// Detects a link in two places. The attribute shows that the opened object is itself a link, which
// works because Open does not follow it. The final path shows a link further up: if "C:\A" is a
// junction to "D:\X", then "C:\A\B" comes back as "D:\X\B". Since the final path uses long names,
// a path spelled with a short 8.3 name also counts as leading elsewhere. If the final path cannot
// be read, only the attribute decides.
bool LeadsElsewhere(HANDLE h, const std::u16string& path) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) &&
      (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return true;
  const std::u16string final_path = FinalPath(h);
  return !final_path.empty() && !SameIgnoringAsciiCase(final_path, path);
}

// The reader takes over the handle. With no error pointer, a failed read shows only as nullopt.
std::unique_ptr<ReadableFile> ReaderOf(HANDLE h) { return std::make_unique<HandleReader>(h, nullptr); }

std::wstring FolderDescriptor(FolderAccess access) {
  // Owner Administrators; a protected DACL (nothing inherited from the drive's root, where
  // Authenticated Users may modify). Users never get DELETE, WRITE_DAC, WRITE_OWNER, the
  // attributes or subfolders (a junction needs one) on the folder itself.
  constexpr wchar_t kAdmins[] = L"O:BAG:SYD:P(A;;FA;;;SY)(A;;FA;;;BA)";
  switch (access) {
    case FolderAccess::kAdministrators:
      // Users list and pass through it; its ACEs are not inherited, so nothing else inside changes.
      return std::wstring(kAdmins) + L"(A;;0x1200a9;;;BU)";
    // OICI hands an entry down to files and subfolders. OIIO hands it down to files only and does
    // not apply it to the folder itself, which is why Users need two entries: one for the folder,
    // one for the files in it.
    case FolderAccess::kUsersFiles:
      // Administrators and SYSTEM also on the files inside; Users list the folder and add files
      // to it (0x1200ab), and may read, write and delete each file inside (modify, 0x1301bf).
      return L"O:BAG:SYD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;;0x1200ab;;;BU)(A;OIIO;0x1301bf;;;BU)";
  }
  // Reached only by a value outside the two cases, which gets the narrowest descriptor, with no
  // entry for Users.
  return kAdmins;
}

FileError FileErrorOf(DWORD error) {
  switch (error) {
    case ERROR_SUCCESS: return FileError::kNone;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    // A file that is still mapped into memory cannot be replaced or truncated, so it is reported
    // like one that is open elsewhere.
    case ERROR_USER_MAPPED_FILE: return FileError::kInUse;
    case ERROR_ACCESS_DENIED: return FileError::kDenied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return FileError::kDiskFull;
    // OpenFolder relies on this case to tell a missing folder from one it must refuse.
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return FileError::kNotFound;
    default: return FileError::kOther;
  }
}

WinSetupFileSystem::~WinSetupFileSystem() {
  // Until here the open handles kept the folders from being renamed or deleted; closing them ends
  // that.
  for (const Held& h : held_) CloseHandle(h.handle);
}

// Success does not reset last_. Replace to a new name, for example, leaves kNotFound from its look
// at the destination and still returns true.
void WinSetupFileSystem::Note(DWORD error) { last_ = FileErrorOf(error); }

// Compares the text of the paths, ignoring ASCII case only, so a trailing backslash or another
// spelling finds nothing. The pointer is good only until held_ next changes.
const WinSetupFileSystem::Held* WinSetupFileSystem::HeldFolder(const std::u16string& path) const {
  for (const Held& h : held_)
    if (SameIgnoringAsciiCase(h.path, path)) return &h;
  return nullptr;
}

// The common way to open or create a file or folder without following a link at its end. Returns
// INVALID_HANDLE_VALUE with last_ set on failure; otherwise the caller owns the handle. With
// create set, an existing name is a failure. A null descriptor means default rights.
HANDLE WinSetupFileSystem::Open(const std::u16string& path, ACCESS_MASK access, DWORD share, bool create, bool folder,
                                PSECURITY_DESCRIPTOR descriptor) {
  std::u16string leaf;
  const Held* parent = HeldFolder(ParentOf(path, &leaf));
  HANDLE h = INVALID_HANDLE_VALUE;
  if (parent && !leaf.empty()) {
    // Relative to the folder checked and held: a swapped path above it changes nothing.
    UNICODE_STRING name{USHORT(leaf.size() * 2), USHORT(leaf.size() * 2),
                        const_cast<PWSTR>(W(leaf))};
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE, parent->handle, descriptor);
    IO_STATUS_BLOCK io{};
    // SYNCHRONIZE and the synchronous option belong together: they make ReadFile and WriteFile on
    // this handle finish before they return, as the reader and writer expect.
    const NTSTATUS status =
        NtCreateFile(&h, access | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL, share,
                     create ? kFileCreate : kFileOpen,
                     kFileOpenReparsePoint | FILE_SYNCHRONOUS_IO_NONALERT |
                         (folder ? FILE_DIRECTORY_FILE : FILE_NON_DIRECTORY_FILE),
                     nullptr, 0);
    if (status < 0) {
      // Turned into a Win32 code so that both ways of opening share one table of errors.
      Note(RtlNtStatusToDosError(status));
      return INVALID_HANDLE_VALUE;
    }
  } else {
    SECURITY_ATTRIBUTES sa{sizeof sa, descriptor, FALSE};
    // Backup semantics are required to open a folder this way. CreateFileW cannot make folders, so
    // CreateFolder calls Open with create set only when the parent is held.
    h = CreateFileW(W(path), access, share, descriptor ? &sa : nullptr, create ? CREATE_NEW : OPEN_EXISTING,
                    FILE_FLAG_OPEN_REPARSE_POINT | (folder ? FILE_FLAG_BACKUP_SEMANTICS : FILE_ATTRIBUTE_NORMAL),
                    nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      Note(GetLastError());
      return h;
    }
  }
  // Checked on the open handle rather than on the path, so nothing can be exchanged between check
  // and use. Under a held parent the expected path is built from where that folder is now. A file
  // where a folder was asked for, or the reverse, is also reported as kLink.
  if (LeadsElsewhere(h, parent ? FinalPath(parent->handle) + u"\\" + leaf : path) ||
      IsDirectoryHandle(h) != folder) {
    CloseHandle(h);
    last_ = FileError::kLink;
    return INVALID_HANDLE_VALUE;
  }
  return h;
}

bool WinSetupFileSystem::DirectoryExists(const std::u16string& path) {
  const DWORD a = Attributes(path);
  // A junction or a symbolic link to a folder does not count as a directory here.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) && !(a & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool WinSetupFileSystem::CreateDirectories(const std::u16string& path) {
  if (path.empty()) return false;
  if (DirectoryExists(path)) return true;
  // Parents first; a drive root ("C:\") or a share exists or it does not, it is never made.
  const size_t slash = path.find_last_of(u'\\', path.size() - 1);
  // For "C:\App" the last backslash is at index 2, so the drive root is not touched. For
  // "C:\App\Data" it is at 6, and "C:\App" is made first.
  if (slash != std::u16string::npos && slash > 2) {
    const std::u16string parent = path.substr(0, slash);
    if (!DirectoryExists(parent) && !CreateDirectories(parent)) return false;
  }
  // Already existing counts as success, which covers a folder that appeared between the test above
  // and this call.
  if (CreateDirectoryW(W(path), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) return true;
  Note(GetLastError());
  return false;
}

FolderState WinSetupFileSystem::OpenFolder(const std::u16string& path) {
  // A folder already held keeps the state found when it was first opened, even if SecureFolder has
  // changed its owner since.
  if (const Held* h = HeldFolder(path)) return h->state;
  // Must come before Open, because the privileges count at the moment the handle is opened.
  EnableOwnershipPrivileges();
  // No delete sharing: while it is held, nobody renames, deletes or replaces it.
  HANDLE h = Open(path, kHeldFolderAccess, FILE_SHARE_READ | FILE_SHARE_WRITE, false, true);
  if (h == INVALID_HANDLE_VALUE) {
    // Missing only if both the open and the attribute query fail to find it; other failures fall
    // through to kLink.
    if (last_ == FileError::kNotFound && Attributes(path) == INVALID_FILE_ATTRIBUTES) return FolderState::kMissing;
    return FolderState::kLink;  // a link, a file, or a folder locked against us: not ours to use
  }
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  bool ours = false;
  if (GetSecurityInfo(h, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr, &sd) ==
      ERROR_SUCCESS) {
    // The owner matters because an owner can rewrite the folder's rights whatever they say now.
    // The SID points into sd, so it is tested before sd is freed. If the query fails, the folder
    // counts as foreign.
    ours = IsWellKnownSid(owner, WinBuiltinAdministratorsSid) || IsWellKnownSid(owner, WinLocalSystemSid);
    LocalFree(sd);
  }
  const FolderState state = ours ? FolderState::kOurs : FolderState::kForeignOwner;
  // A folder with a foreign owner is held as well, so that SecureFolder can take it over through
  // this same handle.
  held_.push_back({path, h, state});
  return state;
}

bool WinSetupFileSystem::CreateFolder(const std::u16string& path, FolderAccess access) {
  Descriptor d(access);
  if (!d.sd) {
    Note(GetLastError());
    return false;
  }
  std::u16string leaf;
  const std::u16string parent = ParentOf(path, &leaf);
  if (HeldFolder(parent)) {
    // Made relative to the held parent, with its descriptor from the first instant.
    HANDLE h = Open(path, kHeldFolderAccess, FILE_SHARE_READ | FILE_SHARE_WRITE, true, true, d.sd);
    if (h == INVALID_HANDLE_VALUE) return false;
    // No owner query is needed: the folder was created just now with a descriptor that names
    // Administrators as owner.
    held_.push_back({path, h, FolderState::kOurs});
    return true;
  }
  SECURITY_ATTRIBUTES sa{sizeof sa, d.sd, FALSE};
  if (!CreateDirectoryW(W(path), &sa)) {
    Note(GetLastError());
    return false;
  }
  // Made by path, so OpenFolder looks at what is there now, refuses a link and holds the folder
  // for later calls.
  return OpenFolder(path) != FolderState::kLink;
}

bool WinSetupFileSystem::SecureFolder(const std::u16string& path, FolderAccess access) {
  // Works only on a folder already held by OpenFolder or CreateFolder; for others it fails with
  // kOther.
  const Held* h = HeldFolder(path);
  Descriptor d(access);
  if (!h || !d.sd) {
    last_ = FileError::kOther;
    return false;
  }
  PSID owner = nullptr;
  PACL dacl = nullptr;
  BOOL defaulted = FALSE, present = FALSE;
  GetSecurityDescriptorOwner(d.sd, &owner, &defaulted);
  GetSecurityDescriptorDacl(d.sd, &present, &dacl, &defaulted);
  // Owner and DACL point into d, which must live until this call returns. The protected flag keeps
  // the parent's inheritable entries out; without it they would be merged into the new DACL.
  const DWORD r = SetSecurityInfo(h->handle, SE_FILE_OBJECT,
                                  OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                                      PROTECTED_DACL_SECURITY_INFORMATION,
                                  owner, nullptr, dacl, nullptr);
  if (r != ERROR_SUCCESS) {
    Note(r);
    return false;
  }
  return true;
}

bool WinSetupFileSystem::FileExists(const std::u16string& path) {
  std::u16string leaf;
  if (HeldFolder(ParentOf(path, &leaf))) {
    // Asks only for attributes and shares everything, so a file in use elsewhere can still be
    // found. A link, a folder or a refused open gives false, with the reason in last_.
    HANDLE h = Open(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, false, false);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
  }
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && !(a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
}

bool WinSetupFileSystem::IsLink(const std::u16string& path) {
  const DWORD a = Attributes(path);
  if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
  std::u16string leaf;
  // A missing path is no link. Without a held parent, only the last part of the path has been
  // tested.
  if (a == INVALID_FILE_ATTRIBUTES || !HeldFolder(ParentOf(path, &leaf))) return false;
  // The folder flag follows the attributes, so that Open does not refuse the path merely for being
  // of the other kind.
  HANDLE h = Open(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, false,
                  (a & FILE_ATTRIBUTE_DIRECTORY) != 0);
  if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  return h == INVALID_HANDLE_VALUE && last_ == FileError::kLink;
}

std::unique_ptr<ReadableFile> WinSetupFileSystem::OpenToRead(const std::u16string& path) {
  std::u16string leaf;
  HANDLE h;
  if (HeldFolder(ParentOf(path, &leaf))) {
    h = Open(path, GENERIC_READ, FILE_SHARE_READ, false, false);
  } else {
    // A source beside the installer: read sharing only, so that nobody writes, renames or
    // replaces it while it is copied. Read through whatever it is: its digest decides.
    h = CreateFileW(W(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) Note(GetLastError());
    if (h != INVALID_HANDLE_VALUE && IsDirectoryHandle(h)) {
      CloseHandle(h);
      h = INVALID_HANDLE_VALUE;
      last_ = FileError::kNotFound;
    }
  }
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  // The reader reports later read errors into last_, so it must be gone before this object is.
  return std::make_unique<HandleReader>(h, &last_);
}

std::unique_ptr<WritableFile> WinSetupFileSystem::CreateNew(const std::u16string& path) {
  // Share mode 0 keeps others from opening the file while it is written. It also blocks our own
  // rename, so the writer must be committed or destroyed before Replace is called on the file.
  HANDLE h = Open(path, GENERIC_WRITE, 0, true, false);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<HandleWriter>(h, &last_);
}

bool WinSetupFileSystem::Replace(const std::u16string& from, const std::u16string& to) {
  // A read-only destination is made writable first (never through a link).
  HANDLE dest = Open(to, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, false, false);
  if (dest != INVALID_HANDLE_VALUE) {
    MakeWritable(dest);
    CloseHandle(dest);
  } else if (last_ == FileError::kLink) {
    return false;
  }
  return MoveOver(from, to);
}

// Renames within one volume, replacing the destination; neither way copies to another drive. The
// way depends on whether the destination's folder is held.
bool WinSetupFileSystem::MoveOver(const std::u16string& from, const std::u16string& to) {
  std::u16string to_leaf;
  const Held* folder = HeldFolder(ParentOf(to, &to_leaf));
  if (!folder) {
    if (MoveFileExW(W(from), W(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    const DWORD error = GetLastError();
    Note(error);
    // A running program cannot be replaced; Windows says only "access denied".
    if (error == ERROR_ACCESS_DENIED) {
      // Asking for write access tells the cases apart: a running program answers with a sharing
      // violation, which becomes kInUse, while missing rights are denied again and kDenied stays.
      HANDLE probe = CreateFileW(W(to), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
      if (probe == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION) last_ = FileError::kInUse;
      if (probe != INVALID_HANDLE_VALUE) CloseHandle(probe);
    }
    return false;
  }
  HANDLE h = Open(from, DELETE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, false,
                  false);
  if (h == INVALID_HANDLE_VALUE) return false;
  // The name needs no terminator, and its length is given in bytes: a leaf of 5 characters has a
  // FileNameLength of 10.
  std::vector<uint8_t> buf(sizeof(FILE_RENAME_INFO) + to_leaf.size() * 2);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buf.data());
  info->ReplaceIfExists = TRUE;
  // The leaf is resolved inside the held folder, so a path re-pointed above it cannot divert the
  // file.
  info->RootDirectory = folder->handle;
  info->FileNameLength = DWORD(to_leaf.size() * 2);
  std::copy(to_leaf.begin(), to_leaf.end(), reinterpret_cast<char16_t*>(info->FileName));
  IO_STATUS_BLOCK io{};
  const NTSTATUS status = NtSetInformationFile(h, &io, info, ULONG(buf.size()), kFileRenameInformation);
  if (status >= 0) FlushFileBuffers(h);
  CloseHandle(h);
  if (status < 0) Note(RtlNtStatusToDosError(status));
  return status >= 0;
}

bool WinSetupFileSystem::Delete(const std::u16string& path) {
  HANDLE h = Open(path, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, false, false);
  if (h == INVALID_HANDLE_VALUE) return false;
  // Must come before the delete mark, which Windows refuses for a read-only file. A link never
  // gets this far, since Open has refused it.
  MakeWritable(h);
  FILE_DISPOSITION_INFO dispose{TRUE};
  const bool ok = SetFileInformationByHandle(h, FileDispositionInfo, &dispose, sizeof dispose) != 0;
  if (!ok) Note(GetLastError());
  // The mark takes effect when the last handle to the file closes, so the name may remain while
  // another program has it open.
  CloseHandle(h);
  return ok;
}

bool WinSetupFileSystem::DeleteAtRestart(const std::u16string& path) {
  // Windows deletes by path at its next start: the path must be no link now, and the folders
  // above it are ones users cannot re-point.
  if (IsLink(path)) {
    last_ = FileError::kLink;
    return false;
  }
  // A null destination means delete. True says only that the deletion is scheduled; the file is
  // still there until the restart.
  if (MoveFileExW(W(path), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) return true;
  Note(GetLastError());
  return false;
}

bool WinSetupFileSystem::DeleteEmptyFolder(const std::u16string& path) {
  for (auto it = held_.begin(); it != held_.end(); ++it) {
    if (!SameIgnoringAsciiCase(it->path, path)) continue;
    // The held handle itself: the folder checked is the folder deleted.
    FILE_DISPOSITION_INFO dispose{TRUE};
    // Windows refuses this for a folder that is not empty. The folder then stays held and can be
    // tried again once it has been emptied.
    const bool ok = SetFileInformationByHandle(it->handle, FileDispositionInfo, &dispose, sizeof dispose) != 0;
    if (!ok) {
      Note(GetLastError());
      return false;
    }
    // Closing the handle is what removes the folder. The entry goes with it, so that the
    // destructor does not close the handle twice; erase invalidates the iterator, hence the
    // immediate return.
    CloseHandle(it->handle);
    held_.erase(it);
    return true;
  }
  if (IsLink(path)) return false;
  if (RemoveDirectoryW(W(path))) return true;
  Note(GetLastError());
  return false;
}

std::optional<uint64_t> WinSetupFileSystem::FileSize(const std::u16string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(W(path), GetFileExInfoStandard, &data)) return std::nullopt;
  // Widened to 64 bits before the shift: a high part of 1 and a low part of 5 give 4294967301.
  return (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

// Returns up to max_bytes from the start of the file, or nothing if it cannot be opened or read.
// The whole buffer is allocated up front, so max_bytes should stay modest.
std::vector<uint8_t> WinSetupFileSystem::ReadHead(const std::u16string& path, size_t max_bytes) {
  HANDLE f = CreateFileW(W(path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return {};
  std::vector<uint8_t> bytes(max_bytes);
  size_t got = 0;
  while (got < max_bytes) {
    DWORD n = 0;
    const DWORD want = static_cast<DWORD>(std::min<size_t>(max_bytes - got, 1 << 20));
    if (!ReadFile(f, bytes.data() + got, want, &n, nullptr)) {
      got = 0;  // a read error: nothing trustworthy
      break;
    }
    // End of the file. With max_bytes 4096 and a file of 100 bytes, the first read brings 100, the
    // second 0, and the result is cut to 100 below.
    if (n == 0) break;
    got += n;
  }
  CloseHandle(f);
  bytes.resize(got);
  return bytes;
}

}  // namespace kumoyomi::setup
