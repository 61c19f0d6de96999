// A backend that forwards to another one and watches its files: it counts the reads and
// writes of every file opened through it and can make writes store less than asked, as a
// full disk does. Installed over a VirtualWindows for one test.
#pragma once

#include <memory>
#include <string>

#include "platform/Forwarding.h"
#include "platform/Platform.h"

namespace tarnwick::test {

struct FileCounts {
    int Reads = 0;
    int Writes = 0;
    int OpenFiles = 0;
    int CreateOpens = 0;  // opens that would create or replace a file
    // Bytes that writes may still store in all; below 0 without limit.
    int64_t WriteRoom = -1;
};

class CountingFile : public platform::ForwardingFile {
public:
    CountingFile(std::unique_ptr<platform::File> inner, FileCounts& counts)
        : platform::ForwardingFile(std::move(inner)), counts_(counts) {
        ++counts_.OpenFiles;
    }
    ~CountingFile() override {
        if (!closed_) --counts_.OpenFiles;
    }
    int32_t Read(void* buffer, int32_t count) override {
        ++counts_.Reads;
        return inner().Read(buffer, count);
    }
    int32_t Write(const void* buffer, int32_t count) override {
        ++counts_.Writes;
        if (counts_.WriteRoom >= 0 && count > counts_.WriteRoom) count = static_cast<int32_t>(counts_.WriteRoom);
        const auto done = inner().Write(buffer, count);
        if (counts_.WriteRoom >= 0 && done > 0) counts_.WriteRoom -= done;
        return done;
    }
    bool Close() override {
        if (!closed_) --counts_.OpenFiles;
        closed_ = true;
        return inner().Close();
    }

private:
    FileCounts& counts_;
    bool closed_ = false;
};

class CountingFileSystem : public platform::ForwardingFileSystem {
public:
    CountingFileSystem(platform::FileSystem& inner, FileCounts& counts)
        : platform::ForwardingFileSystem(inner), counts_(counts) {}
    std::unique_ptr<platform::File> Open(const std::string& path, platform::OpenMode mode) override {
        if (mode == platform::OpenMode::Create) ++counts_.CreateOpens;
        auto file = inner().Open(path, mode);
        if (!file) return nullptr;
        return std::make_unique<CountingFile>(std::move(file), counts_);
    }

private:
    FileCounts& counts_;
};

// Forwards every service to inner, the files through CountingFileSystem.
class CountingBackend : public platform::ForwardingBackend {
public:
    CountingBackend(std::unique_ptr<platform::Backend> inner, FileCounts& counts)
        : platform::ForwardingBackend(std::move(inner)), files_(this->inner().Files(), counts) {}
    platform::FileSystem& Files() override { return files_; }

private:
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
