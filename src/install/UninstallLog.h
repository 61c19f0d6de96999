// The uninstall log, uninstaller.cfg in the installation directory: what an installation
// put on the machine, so that uninstall mode can take it away again. The install run writes
// it, uninstall mode reads it; both go through this one module.
//
// The file is an INI file written and read by the profile functions:
//
//   [Files]                                   files and "<folder>\*.*" masks to delete
//   C:\Program Files\Viewer\*.*=
//   C:\WINDOWS\System\VIEWLIB.DLL=
//   [Folder]                                  folders to remove when empty
//   C:\WINDOWS\Start Menu\Programs\Viewer=
//   [Registry]                                keys to delete, root name first
//   HKEY_LOCAL_MACHINE\Software\Viewer\Settings=
//   [Name]
//   Title=Viewer 1.0                          the installation's title
//
// Beside these, the install run records what it created and what it only wrote into, in
// sections that a reader of the four above passes over:
//
//   [Created Folders]                         folders this installation made (parents first)
//   C:\Program Files\Viewer\=
//   [Created Keys]                            registry keys it made on the way to its entries
//   HKEY_LOCAL_MACHINE\Software\Viewer=
//   [Values]                                  values it wrote into keys that existed before:
//   HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Run\\Viewer=
//                                             the key, two backslashes, the value's name
//   [Shared Files]                            files whose count of users it raised under
//   C:\WINDOWS\System\VIEWLIB.DLL=            ...\CurrentVersion\SharedDLLs
//
// [Registry] names only keys this installation created. Every key but "Title" has an empty
// value. A key written again (letter case ignored) keeps its first place and spelling, so
// each key stands once.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tarnwick::install {

inline constexpr const char* kUninstallLogName = "uninstaller.cfg";

inline constexpr const char* kFilesSection = "Files";
inline constexpr const char* kFolderSection = "Folder";
inline constexpr const char* kRegistrySection = "Registry";
inline constexpr const char* kNameSection = "Name";
inline constexpr const char* kTitleKey = "Title";
inline constexpr const char* kCreatedFoldersSection = "Created Folders";
inline constexpr const char* kCreatedKeysSection = "Created Keys";
inline constexpr const char* kValuesSection = "Values";
inline constexpr const char* kSharedFilesSection = "Shared Files";

// A value of a registry key as [Values] names it: the key's name (root first), two
// backslashes and the value's name ("" for the key's default value). No key name holds two
// backslashes in a row, so the first pair is where the value's name begins.
std::string ValueLogKey(const std::string& key, const std::string& valueName);
// The key's name and the value's name; false when the text holds no pair of backslashes.
bool SplitValueLogKey(const std::string& logKey, std::string& key, std::string& valueName);

// The text can stand as a key of the log: an INI line would cut or change a key that holds
// "=" or a line break, or begins or ends with a blank.
bool FitsLogKey(const std::string& key);

class UninstallLog {
public:
    // The log of the installation in directory (a final backslash is added when missing).
    static UninstallLog InDirectory(const std::string& directory);
    // The log at that full file path.
    explicit UninstallLog(std::string file);

    const std::string& File() const { return file_; }

    // Deletes an existing log (a fresh installation starts a fresh log); true when no log
    // is left.
    bool Remove() const;

    // Writes key= into section; the line is in the file when the call returns. A refused
    // write throws EOSError "Unable to write to <file>". A key that the file cannot hold
    // (see FitsLogKey) is not written: false, and the setup log says so.
    //
    // A log that this object (or a copy of it) removed or found missing is written whole
    // from the text it keeps, in one write per new line: the profile functions would read
    // and write the growing file line by line for each key. A log that was there before is
    // written through the profile functions, which keep what else it holds.
    bool Write(const std::string& section, const std::string& key) const;
    bool WriteFile(const std::string& key) const { return Write(kFilesSection, key); }
    bool WriteFolder(const std::string& key) const { return Write(kFolderSection, key); }
    bool WriteRegistry(const std::string& key) const { return Write(kRegistrySection, key); }
    // "Title" of section "Name".
    void WriteTitle(const std::string& title) const;

    // "Title" of section "Name"; empty when the file or the section is missing.
    std::string ReadTitle() const;
    // Every key name of the section in file order, however many there are; empty when the
    // file or the section is missing.
    std::vector<std::string> ReadKeys(const std::string& section) const;
    std::vector<std::string> Files() const { return ReadKeys(kFilesSection); }
    std::vector<std::string> Folders() const { return ReadKeys(kFolderSection); }
    std::vector<std::string> RegistryKeys() const { return ReadKeys(kRegistrySection); }
    std::vector<std::string> CreatedFolders() const { return ReadKeys(kCreatedFoldersSection); }
    std::vector<std::string> CreatedKeys() const { return ReadKeys(kCreatedKeysSection); }
    std::vector<std::string> Values() const { return ReadKeys(kValuesSection); }
    std::vector<std::string> SharedFiles() const { return ReadKeys(kSharedFilesSection); }

private:
    struct Text;
    void Put(const std::string& section, const std::string& key, const std::string& value) const;

    std::string file_;
    std::shared_ptr<Text> text_;  // shared by the copies of this log
};

}  // namespace tarnwick::install
