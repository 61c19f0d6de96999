// The installation script's INI and registry entries (IniRegEntries): one line of four
// comma-separated fields each, taken from the left; a missing field is empty and text after
// a fourth comma is dropped.
//
//   field  INI entry (field 1 holds ".INI")     registry entry
//   1      file name in the Windows directory   root name, "\", key path
//   2      section                              subkey below that key path
//   3      key                                  value name (empty: the default value)
//   4      value                                string data
#pragma once

#include <string>

#include "install/InstallPage.h"
#include "install/UninstallLog.h"

namespace tarnwick::install {

struct ScriptEntry {
    std::string Field1, Field2, Field3, Field4;
    bool IsIni = false;  // field 1 in upper case holds ".INI"
};

ScriptEntry ParseScriptEntry(const std::string& line);

// Runs before any file is installed. It deletes nothing: an INI file that exists before the
// run may be shared (win.ini, system.ini, another program's file) and keeps everything the
// entries do not set, since writing an entry replaces only that key's value; a registry key
// is not deleted either, as other programs may keep values in it. Lets pending messages run
// once per entry.
void ClearScriptEntries(InstallPage& page);

// Writes and logs every entry in script order, one progress step each. The log line comes
// first, so an entry that then fails is already logged. An entry with missing fields or an
// unknown registry root is passed over with ReportSkipped. A refused INI write throws
// EOSError naming the file; a key that cannot be created or a value that cannot be set
// throws ERegistryException naming the key or the value.
void WriteScriptEntries(const UninstallLog& log, InstallPage& page, InstallProgress& progress);

}  // namespace tarnwick::install
