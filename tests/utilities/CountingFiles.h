// A backend that forwards to another one and watches its files: it counts the reads and
// writes of every file opened through it and can make writes store less than asked, as a
// full disk does. Installed over a VirtualWindows for one test.
#pragma once

#include <memory>
#include <string>

#include "platform/Platform.h"

namespace tarnwick::test {

struct FileCounts {
    int Reads = 0;
    int Writes = 0;
    int OpenFiles = 0;
    // Bytes that writes may still store in all; below 0 without limit.
    int64_t WriteRoom = -1;
};

class CountingFile : public platform::File {
public:
    CountingFile(std::unique_ptr<platform::File> inner, FileCounts& counts) : inner_(std::move(inner)), counts_(counts) {
        ++counts_.OpenFiles;
    }
    ~CountingFile() override {
        if (!closed_) --counts_.OpenFiles;
    }
    int32_t Read(void* buffer, int32_t count) override {
        ++counts_.Reads;
        return inner_->Read(buffer, count);
    }
    int32_t Write(const void* buffer, int32_t count) override {
        ++counts_.Writes;
        if (counts_.WriteRoom >= 0 && count > counts_.WriteRoom) count = static_cast<int32_t>(counts_.WriteRoom);
        const auto done = inner_->Write(buffer, count);
        if (counts_.WriteRoom >= 0 && done > 0) counts_.WriteRoom -= done;
        return done;
    }
    int64_t Seek(int64_t offset, platform::SeekOrigin origin) override { return inner_->Seek(offset, origin); }
    int64_t Size() override { return inner_->Size(); }
    bool SetDosTime(int32_t dosTime) override { return inner_->SetDosTime(dosTime); }
    int32_t GetDosTime() override { return inner_->GetDosTime(); }
    bool Close() override {
        if (!closed_) --counts_.OpenFiles;
        closed_ = true;
        return inner_->Close();
    }

private:
    std::unique_ptr<platform::File> inner_;
    FileCounts& counts_;
    bool closed_ = false;
};

class CountingFileSystem : public platform::FileSystem {
public:
    CountingFileSystem(platform::FileSystem& inner, FileCounts& counts) : inner_(inner), counts_(counts) {}
    std::unique_ptr<platform::File> Open(const std::string& path, platform::OpenMode mode) override {
        auto file = inner_.Open(path, mode);
        if (!file) return nullptr;
        return std::make_unique<CountingFile>(std::move(file), counts_);
    }
    uint32_t GetAttributes(const std::string& path) override { return inner_.GetAttributes(path); }
    bool SetAttributes(const std::string& path, uint32_t attributes) override {
        return inner_.SetAttributes(path, attributes);
    }
    bool DeleteFile(const std::string& path) override { return inner_.DeleteFile(path); }
    bool RenameFile(const std::string& from, const std::string& to) override { return inner_.RenameFile(from, to); }
    bool CreateDirectory(const std::string& path) override { return inner_.CreateDirectory(path); }
    bool RemoveDirectory(const std::string& path) override { return inner_.RemoveDirectory(path); }
    std::string GetCurrentDirectory() override { return inner_.GetCurrentDirectory(); }
    bool SetCurrentDirectory(const std::string& path) override { return inner_.SetCurrentDirectory(path); }
    std::vector<platform::SearchRec> Find(const std::string& pattern, uint32_t filter) override {
        return inner_.Find(pattern, filter);
    }
    bool GetDiskFreeSpace(const std::string& path, int64_t& freeBytes) override {
        return inner_.GetDiskFreeSpace(path, freeBytes);
    }
    std::string GetShortPathName(const std::string& path) override { return inner_.GetShortPathName(path); }
    std::string GetFullPathName(const std::string& path) override { return inner_.GetFullPathName(path); }
    std::string GetWindowsDirectory() override { return inner_.GetWindowsDirectory(); }

private:
    platform::FileSystem& inner_;
    FileCounts& counts_;
};

// Forwards every service to inner, the files through CountingFileSystem.
class CountingBackend : public platform::Backend {
public:
    CountingBackend(std::unique_ptr<platform::Backend> inner, FileCounts& counts)
        : inner_(std::move(inner)), files_(inner_->Files(), counts) {}
    platform::FileSystem& Files() override { return files_; }
    platform::Profile& Profiles() override { return inner_->Profiles(); }
    platform::Registry& Reg() override { return inner_->Reg(); }
    platform::Shell& ShellServices() override { return inner_->ShellServices(); }
    platform::System& Sys() override { return inner_->Sys(); }

private:
    std::unique_ptr<platform::Backend> inner_;
    CountingFileSystem files_;
};

// A backend for the same files as the VirtualWindows in use, seen through the counters.
inline std::unique_ptr<platform::Backend> MakeCountingBackend(FileCounts& counts) {
#ifndef _WIN32
    auto inner = platform::MakeHostBackend(platform::HostRoot());
#else
    auto inner = platform::MakeNativeBackend();
#endif
    return std::make_unique<CountingBackend>(std::move(inner), counts);
}

}  // namespace tarnwick::test
