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
// Every key but "Title" has an empty value. A key written again (letter case ignored)
// keeps its first place and spelling, so each key stands once.
#pragma once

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

class UninstallLog {
public:
    // The log of the installation in directory (a final backslash is added when missing).
    static UninstallLog InDirectory(const std::string& directory);
    // The log at that full file path.
    explicit UninstallLog(std::string file) : file_(std::move(file)) {}

    const std::string& File() const { return file_; }

    // Deletes an existing log (a fresh installation starts a fresh log); true when no log
    // is left.
    bool Remove() const;

    // Writes key= into section; the line is in the file when the call returns. A refused
    // write throws EOSError "Unable to write to <file>".
    void Write(const std::string& section, const std::string& key) const;
    void WriteFile(const std::string& key) const { Write(kFilesSection, key); }
    void WriteFolder(const std::string& key) const { Write(kFolderSection, key); }
    void WriteRegistry(const std::string& key) const { Write(kRegistrySection, key); }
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

private:
    std::string file_;
};

}  // namespace tarnwick::install
