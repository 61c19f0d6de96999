// Files open through the host backend: a reader takes the file in large blocks, a writer
// marks it archived once, and the sharing rules of Windows are kept in OpenFiles.
#pragma once

#include <memory>
#include <string>

#include "platform/host/HostFileSystem.h"

namespace tarnwick::platform::host {

// recordDefault: the file was just made and its record holds the usual attributes.
std::unique_ptr<File> MakeHostFile(int fd, std::string key, bool writer, bool recordDefault,
                                   std::shared_ptr<OpenFiles> open, std::shared_ptr<FolderCache> cache);

// The NUL device: takes every write, reads as empty, and is no file anywhere.
std::unique_ptr<File> MakeNullFile();

}  // namespace tarnwick::platform::host
