// Shared test helpers: a virtual Windows per test.
//
// On the host, VirtualWindows makes a fresh temporary root, installs a host backend on it
// for its own lifetime and removes the root at the end. On Windows (and under Wine) it
// installs a fresh native backend and makes a scratch folder below the real temporary
// folder, which it removes at the end. Either way Scratch() is an empty Windows folder,
// ending in "\", that belongs to the test alone.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace tarnwick::test {

class VirtualWindows {
public:
    VirtualWindows();
    ~VirtualWindows();
    VirtualWindows(const VirtualWindows&) = delete;
    VirtualWindows& operator=(const VirtualWindows&) = delete;

    // The test's own empty folder, a full Windows path ending in "\".
    const std::string& Scratch() const { return scratch_; }

    // Writes (replaces) a file through the platform backend; throws std::runtime_error when
    // it cannot be written.
    void WriteFileBytes(const std::string& windowsPath, const std::vector<uint8_t>& bytes);
    void WriteFileBytes(const std::string& windowsPath, const std::string& bytes);
    // The whole file; throws std::runtime_error when it cannot be read.
    std::vector<uint8_t> ReadFileBytes(const std::string& windowsPath);
    std::string ReadFileText(const std::string& windowsPath);
    // A file or folder of that path exists.
    bool Exists(const std::string& windowsPath);
    // Creates the folder with every missing parent; throws std::runtime_error on failure.
    void CreateDirectories(const std::string& windowsPath);

#ifndef _WIN32
    // The host folder that holds the virtual Windows (C:\ is Root() / "c").
    const std::filesystem::path& Root() const { return root_; }
#endif

private:
    std::unique_ptr<platform::ScopedBackend> scope_;
    std::string scratch_;
    std::string previousDirectory_;
#ifndef _WIN32
    std::filesystem::path root_;
#endif
};

// A GoogleTest fixture holding one VirtualWindows per test.
class VirtualWindowsTest : public ::testing::Test {
protected:
    VirtualWindows windows;
};

// True when the Windows build runs under Wine (its registry has HKLM\Software\Wine). Contract
// cases leave out, with this and a comment naming the Wine behaviour, only what Wine does
// differently from Windows.
bool UnderWine();

// Removes a Windows folder with everything in it (read-only entries included) through the
// platform backend; true when it is gone.
bool RemoveTree(const std::string& windowsFolder);

// The lines of a text, CR LF or LF ended; no line is made after a final line end.
std::vector<std::string> TextLines(const std::string& text);
// The entries of a list section of an installation script (lines without "="), read as
// plain text so that the tests do not depend on the reader under test.
std::vector<std::string> ScriptListSection(const std::string& script, const std::string& name);

}  // namespace tarnwick::test
