/*
 * Lists a folder's entries, marking subfolders that are links, and identifies a folder by volume
 * serial number and file index, so that two paths to one folder give the same id.
 */
#include "platform/folder_listing_win.h"

#include <windows.h>

#include "base/wide_text_win.h"

namespace kumoyomi {
namespace {

bool IsLink(const WIN32_FIND_DATAW& data) {
  // Junctions and symbolic links carry name-surrogate tags; a reparse point with another non-zero
  // tag counts as an ordinary folder.
  if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
  // dwReserved0 holds the reparse tag; 0 where the system does not fill it in.
  return data.dwReserved0 == 0 || IsReparseTagNameSurrogate(data.dwReserved0);
}

}  // namespace

std::vector<FolderEntry> ListFolderWin(const std::u16string& folder) {
  std::vector<FolderEntry> entries;
  WIN32_FIND_DATAW data;
  // The pattern is appended as it is, so folder must end in a separator. The . and .. entries are
  // not filtered out.
  HANDLE find = FindFirstFileW(W(folder + u"*.*"), &data);
  if (find == INVALID_HANDLE_VALUE) return entries;
  do {
    const bool is_folder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entries.push_back({U16(std::wstring_view(data.cFileName, wcsnlen(data.cFileName, MAX_PATH))),
                       is_folder, is_folder && IsLink(data)});
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return entries;
}

// FILE_FLAG_BACKUP_SEMANTICS is needed: without it CreateFileW refuses to open a folder.
std::optional<FolderId> IdentifyFolderWin(const std::u16string& folder) {
  // Attributes only, every kind of sharing: the folder is not held against anyone.
  HANDLE h = CreateFileW(W(folder), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  const BOOL ok = GetFileInformationByHandle(h, &info);
  CloseHandle(h);
  if (!ok) return std::nullopt;
  // Widened before the shift so the high half is kept: high 1 and low 2 give 4294967298.
  return FolderId{info.dwVolumeSerialNumber, (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

}  // namespace kumoyomi
