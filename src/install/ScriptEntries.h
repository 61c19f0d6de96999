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

#include <set>
#include <string>
#include <vector>

#include "install/InstallPage.h"
#include "install/UninstallLog.h"
#include "platform/Registry.h"

namespace tarnwick::install {

// The registry keys that this installation created, in this run or in an earlier one of
// the same installation: what the uninstall may take whole.
class CreatedKeys {
public:
    void Add(platform::RootKey root, const std::vector<std::string>& names);
    bool Contains(platform::RootKey root, const std::vector<std::string>& names) const;

private:
    static std::string Folded(platform::RootKey root, const std::vector<std::string>& names);
    std::set<std::string> keys_;
};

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

// Writes and logs every entry in script order, one progress step each. The log lines come
// first, so an entry that then fails is already logged. A registry entry whose key this
// installation creates goes to [Registry], the parent keys it creates on the way to
// [Created Keys]; one that writes into a key that existed before (or into a key every
// Windows shares, such as Run) logs only its value, under [Values]. An entry with missing
// fields or an unknown registry root is passed over with ReportSkipped. A refused INI write
// throws EOSError naming the file; a key that cannot be created or a value that cannot be
// set throws ERegistryException naming the key or the value.
void WriteScriptEntries(const UninstallLog& log, InstallPage& page, InstallProgress& progress, CreatedKeys& created);

}  // namespace tarnwick::install
