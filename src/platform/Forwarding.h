// Pass-through wrappers for the platform layer: each forwards every call to an inner object
// of the same interface. A wrapper that watches or changes one service derives from these
// and overrides only the calls it changes (tests and fuzz harnesses use them to count,
// limit or fake a service of the backend in use).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/Platform.h"

namespace tarnwick::platform {

// An open file that forwards to the file it owns.
class ForwardingFile : public File {
public:
    explicit ForwardingFile(std::unique_ptr<File> inner) : inner_(std::move(inner)) {}
    int32_t Read(void* buffer, int32_t count) override { return inner_->Read(buffer, count); }
    int32_t Write(const void* buffer, int32_t count) override { return inner_->Write(buffer, count); }
    int64_t Seek(int64_t offset, SeekOrigin origin) override { return inner_->Seek(offset, origin); }
    int64_t Size() override { return inner_->Size(); }
    bool SetDosTime(int32_t dosTime) override { return inner_->SetDosTime(dosTime); }
    int32_t GetDosTime() override { return inner_->GetDosTime(); }
    bool Close() override { return inner_->Close(); }

protected:
    File& inner() { return *inner_; }

private:
    std::unique_ptr<File> inner_;
};

// A file system that forwards to another one, which must outlive it.
class ForwardingFileSystem : public FileSystem {
public:
    explicit ForwardingFileSystem(FileSystem& inner) : inner_(inner) {}
    std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override { return inner_.Open(path, mode); }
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
    std::vector<SearchRec> Find(const std::string& pattern, uint32_t attributeFilter) override {
        return inner_.Find(pattern, attributeFilter);
    }
    bool GetDiskFreeSpace(const std::string& path, int64_t& freeBytes) override {
        return inner_.GetDiskFreeSpace(path, freeBytes);
    }
    std::string GetShortPathName(const std::string& path) override { return inner_.GetShortPathName(path); }
    std::string GetFullPathName(const std::string& path) override { return inner_.GetFullPathName(path); }
    std::string GetWindowsDirectory() override { return inner_.GetWindowsDirectory(); }

protected:
    FileSystem& inner() { return inner_; }

private:
    FileSystem& inner_;
};

// A backend that forwards every service to another one: borrowed (it must outlive this
// one) or owned. A derived backend substitutes a service by overriding its accessor, e.g.
// Files() answering its own ForwardingFileSystem over inner().Files().
class ForwardingBackend : public Backend {
public:
    explicit ForwardingBackend(Backend& inner) : inner_(inner) {}
    explicit ForwardingBackend(std::unique_ptr<Backend> owned) : owned_(std::move(owned)), inner_(*owned_) {}
    FileSystem& Files() override { return inner_.Files(); }
    Profile& Profiles() override { return inner_.Profiles(); }
    Registry& Reg() override { return inner_.Reg(); }
    Shell& ShellServices() override { return inner_.ShellServices(); }
    System& Sys() override { return inner_.Sys(); }

protected:
    Backend& inner() { return inner_; }

private:
    std::unique_ptr<Backend> owned_;
    Backend& inner_;
};

// A backend that borrows inner (which must outlive it) and answers its file system through
// Wrapper, a ForwardingFileSystem over inner's; args go to Wrapper after that file system.
template <class Wrapper>
class FileSystemWrapperBackend : public ForwardingBackend {
public:
    template <class... Args>
    explicit FileSystemWrapperBackend(Backend& inner, Args&&... args)
        : ForwardingBackend(inner), files_(inner.Files(), std::forward<Args>(args)...) {}
    FileSystem& Files() override { return files_; }

private:
    Wrapper files_;
};

}  // namespace tarnwick::platform
