// Shell folders, launching, file copying and deletion, and the two string cutters every
// record of the scripts is parsed with. Stateless routines over the platform layer; the
// exact strings they return matter, since the install plan, the uninstall log and the
// self-removal script are built from them.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Exceptions.h"

namespace tarnwick::utilities {

// Fixed buffer limits of the launch and folder routines, in characters (terminating zero
// not counted). Longer strings are refused, never cut into a different path.
inline constexpr std::size_t kWindowsDirMax = 143;
inline constexpr std::size_t kCommandLineMax = 512;
// The longest file or folder name LaunchFile hands to the shell (MAX_PATH less the zero).
inline constexpr std::size_t kLaunchPathMax = 259;
inline constexpr std::size_t kShortPathMax = 254;
// Work buffer of CopyFileTo.
inline constexpr int32_t kCopyBufferSize = 8192;

// ShellExecute's "file not found" result: what LaunchFile answers when the file or folder
// name is longer than the platform takes.
inline constexpr intptr_t kLaunchRefused = 2;

// The Windows directory does not fit the 144-character buffer the system keeps for it.
class EWindowsDirTooLong : public Exception {
public:
    explicit EWindowsDirTooLong(const std::string& dir)
        : Exception(FormatMessage("The Windows directory %s is too long", dir)) {}
};

// Shell folder kinds of ShellFolderPath.
inline constexpr int sfDesktop = 0;
inline constexpr int sfPrograms = 1;
inline constexpr int sfStartMenu = 2;
inline constexpr int sfStartup = 3;

// Launch modes of ShellOpen.
inline constexpr int lmNormal = 0;
inline constexpr int lmMaximized = 1;
inline constexpr int lmMinimized = 2;
inline constexpr int lmHidden = 3;

// The Windows directory as the platform reports it, normally without trailing backslash.
// Throws EWindowsDirTooLong when it is longer than kWindowsDirMax characters.
std::string WindowsDir();

// The folder of a shell folder kind (sfDesktop .. sfStartup), ending in "\": the value of
// the user's "Shell Folders" registry key, or, when that key is missing, the folder's
// usual place below the Windows directory. An absent value in an existing key gives "\".
// Any other kind throws tarnwick::Exception.
std::string ShellFolderPath(int Kind);

// Index of the path's small icon in the system image list; -1 when the shell knows nothing
// of the path.
int SysIconIndex(const std::string& Path);

// Starts a program in a new console with the given show state and waits until it ends.
// -1 when it cannot be started (also when CommandLine is longer than kCommandLineMax),
// 0 after it has run.
int RunAndWait(const std::string& CommandLine, uint16_t ShowWindow);

// Opens a document or program with the "open" verb in one of the launch modes lmNormal ..
// lmHidden, without waiting; any other mode does nothing. The outcome is not reported.
void ShellOpen(const std::string& Path, int Mode);

// Opens FileName with its default verb, without waiting. The platform's result: above 32
// on success. The strings are passed whole; a file or folder name longer than
// kLaunchPathMax is refused with kLaunchRefused without reaching the shell.
intptr_t LaunchFile(const std::string& FileName, const std::string& Params, const std::string& DefaultDir,
                    int ShowCmd);

// Copies FileName to DestName through an 8192-byte buffer. DestName is a file, which is
// replaced, or an existing folder, which receives the file under its own name. Throws
// EFOpenError "Cannot open file %s" (FileName) or EFCreateError "Cannot create file %s"
// (the destination); a read that fails throws EReadError and a write that stores less
// than was read (a full disk) throws EWriteError. Both files are closed on every way out.
void CopyFileTo(const std::string& FileName, const std::string& DestName);

// True when Path exists and every bit of Attr is set in its attributes.
bool FileHasAttr(const std::string& Path, uint32_t Attr);

// Deletes every file of Dir (ending in "\") that matches Mask, whatever its attributes;
// folders are left alone and failures ignored.
void DeleteFilesByMask(const std::string& Dir, const std::string& Mask);

// The short (8.3) form of Path; Path itself when there is none or it would not fit
// kShortPathMax characters.
std::string ShortPathName(const std::string& Path);

// Cuts the token before the first Separator off Text and returns it (the separator is
// dropped); without a separator the token is all of Text and Text becomes empty.
std::string SplitFirst(std::string& Text, char Separator);
// Cuts the token after the last Separator off Text and returns it; without a separator the
// token is all of Text and Text becomes empty.
std::string SplitLast(std::string& Text, char Separator);

}  // namespace tarnwick::utilities
