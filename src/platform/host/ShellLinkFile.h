// Shortcut files in the Windows shell link binary format, as the host backend writes them.
//
//   ShellLinkHeader (76 bytes)
//     0  HeaderSize 0x4C          4  LinkCLSID 00021401-0000-0000-C000-000000000046
//    20  LinkFlags               24  FileAttributes of the target
//    28  CreationTime  36 AccessTime  44 WriteTime   (FILETIME, UTC)
//    52  FileSize                56  IconIndex       60  ShowCommand (SW_SHOWNORMAL)
//    64  HotKey (0)              66  three reserved fields (0)
//   LinkInfo (flag HasLinkInfo): a local volume (VolumeID, fixed drive) and the target's
//     full path as LocalBasePath, an empty CommonPathSuffix; ANSI strings.
//   StringData, each a 16-bit character count and UTF-16 text (flag IsUnicode):
//     WORKING_DIR (HasWorkingDir), ICON_LOCATION (HasIconLocation).
//   ExtraData: only the terminal block (four zero bytes).
// All integers little-endian.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Shell.h"

namespace tarnwick::platform::host {

inline constexpr uint32_t kHasLinkInfo = 0x02;
inline constexpr uint32_t kHasWorkingDir = 0x10;
inline constexpr uint32_t kHasIconLocation = 0x40;
inline constexpr uint32_t kIsUnicode = 0x80;

// What the link records about its target when it exists.
struct LinkTargetFacts {
    uint32_t Attributes = 0;
    uint32_t Size = 0;
    uint64_t WriteTime = 0;  // FILETIME: 100 ns units since 1601, UTC
};

std::vector<uint8_t> BuildShellLink(const ShellLink& link, const LinkTargetFacts& target);

}  // namespace tarnwick::platform::host
