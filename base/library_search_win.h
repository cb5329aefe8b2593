#pragma once
// Where the programs take their libraries from. They are started from folders a user can
// write to (Downloads, an unzipped copy), the installer with administrator rights: a library
// put beside them must never be loaded in place of the system's.
namespace kumoyomi {

// The program's first call: libraries loaded at run time, and the delay-loaded ones (every
// library outside Windows' known list), come from System32 only.
void LoadLibrariesFromSystemOnly();

}  // namespace kumoyomi
