// How the media tool reaches real folders: it runs the system's code against a throw-away
// virtual Windows (the host backend) and maps the folders it is given onto drives of it.
//
//   media           the media folder itself is drive D:\, read-only: nothing is linked or copied;
//   input folders   their files appear below a folder of the virtual Windows as hard links to
//                   the real files, or copies where a link cannot be made (another file system);
//   output folders  the tool writes to a drive of its own (E:\) and at the end moves what
//                   was written into the real folder (a rename; a copy across file systems),
//                   leaving out the backend's attribute side files.
//
// The virtual Windows lives in a scratch folder that is removed again on every way out:
// inside the output folder when there is one (so that the final move is a rename), else
// below the system's temporary folder.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/Platform.h"

namespace tarnwick::media {

namespace stdfs = std::filesystem;

class HostWindows {
public:
    explicit HostWindows(const stdfs::path& scratchParent);
    ~HostWindows();
    HostWindows(const HostWindows&) = delete;
    HostWindows& operator=(const HostWindows&) = delete;

    // Makes the files of hostFolder (with every subfolder when recursive) appear below the
    // Windows folder windowsFolder ("D:\" or "C:\myapp\"); returns that folder with a
    // trailing backslash. skip: top-level names left out (compared without letter case).
    std::string MapIn(const stdfs::path& hostFolder, const std::string& windowsFolder, bool recursive,
                      const std::vector<std::string>& skip = {});
    // Gives a drive of the virtual Windows ("D:\") to hostFolder itself: its files are read
    // where they lie, on any file system, without a link or a copy. readOnly: the drive
    // refuses every change (media). Returns the drive's root folder.
    std::string MapDrive(const stdfs::path& hostFolder, const std::string& driveRoot, bool readOnly);
    // Creates a folder of the virtual Windows (a drive such as "E:\" included) with its
    // parents; returns it with a trailing backslash.
    std::string MakeFolder(const std::string& windowsFolder);
    // The host folder that a Windows folder of this virtual Windows stands for.
    stdfs::path HostPath(const std::string& windowsPath) const;
    // Moves everything below the Windows folder into hostFolder (created when missing);
    // existing files of the same name are replaced.
    void MoveOut(const std::string& windowsFolder, const stdfs::path& hostFolder);

    const stdfs::path& Root() const { return root_; }

private:
    stdfs::path Ensure(const std::string& windowsFolder);
    stdfs::path root_;
    std::unique_ptr<platform::ScopedBackend> scope_;
};

// Hard link, else copy.
void LinkOrCopy(const stdfs::path& from, const stdfs::path& to);

}  // namespace tarnwick::media
