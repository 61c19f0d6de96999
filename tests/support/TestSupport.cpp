/*
 * Implements the helpers declared in TestSupport.h. VirtualWindows installs a platform backend for
 * its own lifetime: on the host, a host backend rooted in a fresh temporary folder; on Windows,
 * the native backend with a scratch folder below the system temporary folder. The file helpers go
 * through platform::Files(), so they reach whichever backend is installed. For that reason the
 * backend scope must outlive anything still to be done through it. RemoveTree, TextLines and
 * ScriptListSection are free helpers for cleanup and for reading installation scripts as plain
 * text.
 */
#include "support/TestSupport.h"

#include <atomic>
#include <chrono>
#include <stdexcept>

#ifndef _WIN32
#include <stdlib.h>
#endif

namespace tarnwick::test {

namespace {

// Adds one trailing backslash unless one is already there; an empty string stays empty rather than
// becoming a bare "\".
std::string WithBackslash(std::string folder) {
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder;
}

// Strips trailing backslashes but never below three characters, so "C:\Scratch\" becomes
// "C:\Scratch" while "C:\" keeps its separator.
std::string WithoutBackslash(std::string folder) {
    while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
    return folder;
}

}  // namespace

VirtualWindows::VirtualWindows() {
#ifndef _WIN32
    std::error_code error;
    auto base = std::filesystem::temp_directory_path(error);
    if (error) base = "/tmp";
    std::string pattern = (base / "tarnwick-test-XXXXXX").string();
    // mkdtemp replaces XXXXXX in place and creates the folder, so it needs the writable buffer of
    // pattern.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder in " + base.string());
    root_ = pattern;
    // The backend must be installed before C:\Scratch is created, because CreateDirectory below
    // resolves through platform::Files().
    scope_ = std::make_unique<platform::ScopedBackend>(platform::MakeHostBackend(root_));
    scratch_ = "C:\\Scratch\\";
    if (!platform::Files().CreateDirectory(WithoutBackslash(scratch_)))
        throw std::runtime_error("cannot create " + scratch_);
#else
    scope_ = std::make_unique<platform::ScopedBackend>(platform::MakeNativeBackend());
    // Saved so that the destructor can restore the current directory if a test changes it.
    previousDirectory_ = platform::Files().GetCurrentDirectory();
    static std::atomic<unsigned> counter{0};
    // The clock stamp tells runs apart and the counter tells instances in one process apart,
    // giving names such as "tarnwick-test-123456-0"; up to 100 names are tried before giving up.
    const auto stamp = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    const std::string temp = WithBackslash(std::filesystem::temp_directory_path().string());
    for (int attempt = 0; attempt < 100 && scratch_.empty(); ++attempt) {
        const std::string candidate =
            temp + "tarnwick-test-" + std::to_string(stamp % 1000000007ull) + "-" + std::to_string(counter++);
        if (platform::Files().CreateDirectory(candidate)) scratch_ = candidate + "\\";
    }
    if (scratch_.empty()) throw std::runtime_error("cannot make a scratch folder in " + temp);
#endif
}

VirtualWindows::~VirtualWindows() {
#ifndef _WIN32
    // The host backend is dropped first, and the host folder is then deleted directly with
    // std::filesystem; errors are ignored.
    scope_.reset();
    std::error_code error;
    std::filesystem::remove_all(root_, error);
#else
    // The old current directory is restored before removal so the scratch folder is not in use,
    // and RemoveTree runs while the native backend is still installed.
    platform::Files().SetCurrentDirectory(previousDirectory_);
    RemoveTree(scratch_);
    scope_.reset();
#endif
}

void VirtualWindows::WriteFileBytes(const std::string& windowsPath, const std::vector<uint8_t>& bytes) {
    auto file = platform::Files().Open(windowsPath, platform::OpenMode::Create);
    if (!file) throw std::runtime_error("cannot create " + windowsPath);
    // The file interface takes int32_t sizes; a short write or a failed Close both count as
    // failure.
    const auto size = static_cast<int32_t>(bytes.size());
    if (file->Write(bytes.data(), size) != size || !file->Close())
        throw std::runtime_error("cannot write " + windowsPath);
}

void VirtualWindows::WriteFileBytes(const std::string& windowsPath, const std::string& bytes) {
    WriteFileBytes(windowsPath, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

std::vector<uint8_t> VirtualWindows::ReadFileBytes(const std::string& windowsPath) {
    auto file = platform::Files().Open(windowsPath, platform::OpenMode::Read);
    if (!file) throw std::runtime_error("cannot open " + windowsPath);
    const int64_t size = file->Size();
    // A negative size means it could not be determined; anything past INT32_MAX cannot be passed
    // to Read.
    if (size < 0 || size > INT32_MAX) throw std::runtime_error("cannot size " + windowsPath);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (file->Read(bytes.data(), static_cast<int32_t>(size)) != static_cast<int32_t>(size))
        throw std::runtime_error("cannot read " + windowsPath);
    return bytes;
}

std::string VirtualWindows::ReadFileText(const std::string& windowsPath) {
    const auto bytes = ReadFileBytes(windowsPath);
    return std::string(bytes.begin(), bytes.end());
}

bool VirtualWindows::Exists(const std::string& windowsPath) {
    return platform::Files().GetAttributes(windowsPath) != platform::kInvalidAttributes;
}

void VirtualWindows::CreateDirectories(const std::string& windowsPath) {
    std::string failed;
    if (!platform::CreateDirectoryPath(windowsPath, &failed)) throw std::runtime_error("cannot create folder " + failed);
}

bool UnderWine() {
#ifdef _WIN32
    // Function-local static: the registry is asked once per process.
    static const bool wine = platform::Reg().KeyExists(platform::RootKey::LocalMachine, "Software\\Wine");
    return wine;
#else
    return false;
#endif
}

bool RemoveTree(const std::string& windowsFolder) {
    auto& files = platform::Files();
    const std::string folder = WithBackslash(windowsFolder);
    // Find also lists "." and "..", which are skipped. The read-only bit is cleared before
    // deleting, and subfolders are emptied recursively. Failures of single deletes are not
    // reported here; they show up only as the final RemoveDirectory failing.
    for (const auto& entry : files.Find(folder + "*", platform::faAnyFile)) {
        if (entry.Name == "." || entry.Name == "..") continue;
        const std::string path = folder + entry.Name;
        if (entry.Attr & platform::faReadOnly) files.SetAttributes(path, entry.Attr & ~platform::faReadOnly);
        if (entry.Attr & platform::faDirectory)
            RemoveTree(path);
        else
            files.DeleteFile(path);
    }
    const auto attributes = files.GetAttributes(WithoutBackslash(folder));
    if (attributes != platform::kInvalidAttributes && (attributes & platform::faReadOnly))
        files.SetAttributes(WithoutBackslash(folder), platform::faNormal);
    return files.RemoveDirectory(WithoutBackslash(folder));
}

// "a\r\nb\n" gives {"a", "b"} and "a\n\nb" gives {"a", "", "b"}. The loop stops once start passes
// the last '\n', so an empty text gives no lines.
std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::vector<std::string> ScriptListSection(const std::string& script, const std::string& name) {
    std::vector<std::string> entries;
    bool inside = false;
    for (const auto& line : TextLines(script)) {
        // Any line starting with '[' switches sections, and only an exact, case-sensitive header
        // turns collection on. If the section appears twice, both parts are collected.
        if (!line.empty() && line[0] == '[') {
            inside = line == "[" + name + "]";
            continue;
        }
        if (inside && !line.empty()) entries.push_back(line);
    }
    return entries;
}

}  // namespace tarnwick::test
