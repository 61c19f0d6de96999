// The exit status of setup.exe (and of the Linux front end), as package managers and
// scripts read it.
#pragma once

namespace tarnwick::startup {

inline constexpr int kExitSuccess = 0;
// The user cancelled or declined before anything was installed or removed.
inline constexpr int kExitCancelled = 1;
// Bad or missing media, an installation stopped by an error, no uninstall information, a
// question that nobody was there to answer in a silent run, an install log that could not
// be written.
inline constexpr int kExitFailed = 2;
// Success, but Windows must restart to finish, and it was not restarted (/NORESTART).
inline constexpr int kExitRestartNeeded = 3010;

}  // namespace tarnwick::startup
