/* The load configuration of each program we ship (linked into the saver, the installer and
 * VBMP3.dll). Its one purpose is DependentLoadFlags: the libraries the system resolves for our
 * static imports, and what those import in turn (comctl32 from the side-by-side store, say),
 * come from System32 only, not from the folder the program was started from. Windows reads
 * the field from 10 1607 on; SetDefaultDllDirectories cannot help there, as those loads happen
 * before the first instruction of ours. mingw-w64 has no linker switch for it and its runtime
 * defines no load configuration; GNU ld points the image's load-config directory at the symbol
 * _load_config_used and takes the directory's size from the structure's first field.
 *
 * mingw-w64's winnt.h knows only the Windows XP layout, so the layout is written out here:
 * IMAGE_LOAD_CONFIG_DIRECTORY64 as the current Windows SDK has it (320 bytes), all zero but
 * Size and DependentLoadFlags (no security cookie, no guard tables). */
#include <stddef.h>
#include <stdint.h>

#define KUMOYOMI_LOAD_LIBRARY_SEARCH_SYSTEM32 0x0800

typedef struct {
  uint32_t Size;
  uint32_t TimeDateStamp;
  uint16_t MajorVersion;
  uint16_t MinorVersion;
  uint32_t GlobalFlagsClear;
  uint32_t GlobalFlagsSet;
  uint32_t CriticalSectionDefaultTimeout;
  uint64_t DeCommitFreeBlockThreshold;
  uint64_t DeCommitTotalFreeThreshold;
  uint64_t LockPrefixTable;
  uint64_t MaximumAllocationSize;
  uint64_t VirtualMemoryThreshold;
  uint64_t ProcessAffinityMask;
  uint32_t ProcessHeapFlags;
  uint16_t CSDVersion;
  uint16_t DependentLoadFlags;
  uint64_t EditList;
  uint64_t SecurityCookie;
  uint64_t SEHandlerTable;
  uint64_t SEHandlerCount;
  uint64_t GuardCFCheckFunctionPointer;
  uint64_t GuardCFDispatchFunctionPointer;
  uint64_t GuardCFFunctionTable;
  uint64_t GuardCFFunctionCount;
  uint32_t GuardFlags;
  uint16_t CodeIntegrityFlags;
  uint16_t CodeIntegrityCatalog;
  uint32_t CodeIntegrityCatalogOffset;
  uint32_t CodeIntegrityReserved;
  uint64_t GuardAddressTakenIatEntryTable;
  uint64_t GuardAddressTakenIatEntryCount;
  uint64_t GuardLongJumpTargetTable;
  uint64_t GuardLongJumpTargetCount;
  uint64_t DynamicValueRelocTable;
  uint64_t CHPEMetadataPointer;
  uint64_t GuardRFFailureRoutine;
  uint64_t GuardRFFailureRoutineFunctionPointer;
  uint32_t DynamicValueRelocTableOffset;
  uint16_t DynamicValueRelocTableSection;
  uint16_t Reserved2;
  uint64_t GuardRFVerifyStackPointerFunctionPointer;
  uint32_t HotPatchTableOffset;
  uint32_t Reserved3;
  uint64_t EnclaveConfigurationPointer;
  uint64_t VolatileMetadataPointer;
  uint64_t GuardEHContinuationTable;
  uint64_t GuardEHContinuationCount;
  uint64_t GuardXFGCheckFunctionPointer;
  uint64_t GuardXFGDispatchFunctionPointer;
  uint64_t GuardXFGTableDispatchFunctionPointer;
  uint64_t CastGuardOsDeterminedFailureMode;
  uint64_t GuardMemcpyFunctionPointer;
} KumoyomiLoadConfig64;

_Static_assert(sizeof(KumoyomiLoadConfig64) == 320, "the SDK's IMAGE_LOAD_CONFIG_DIRECTORY64");
_Static_assert(offsetof(KumoyomiLoadConfig64, DependentLoadFlags) == 78, "the SDK's layout");
_Static_assert(offsetof(KumoyomiLoadConfig64, GuardFlags) == 144, "the SDK's layout");
_Static_assert(offsetof(KumoyomiLoadConfig64, GuardMemcpyFunctionPointer) == 312, "the SDK's layout");

/* used: kept even though nothing refers to it but the linker's directory entry. */
__attribute__((used)) const KumoyomiLoadConfig64 _load_config_used = {
    .Size = sizeof(KumoyomiLoadConfig64),
    .DependentLoadFlags = KUMOYOMI_LOAD_LIBRARY_SEARCH_SYSTEM32,
};
