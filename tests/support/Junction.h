// A junction as Windows has one, on any backend: a folder entry that reports itself as a
// link (faDirectory | faReparsePoint) and whose paths lead into another folder. The host
// backend never follows a link, and Wine cannot make junctions, so the tests of what the
// tree removal and the uninstall do with a junction put this seam over the backend in use.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Forwarding.h"
#include "platform/PathText.h"
#include "platform/Platform.h"

namespace tarnwick::test {

class JunctionFiles : public platform::ForwardingFileSystem {
public:
    // junction: the link's full path (no final backslash), in a folder that exists;
    // target: the folder it leads to.
    JunctionFiles(platform::FileSystem& inner, std::string junction, std::string target)
        : ForwardingFileSystem(inner), inner_(inner), junction_(std::move(junction)), target_(std::move(target)) {}

    bool Present() const { return present_; }

    std::unique_ptr<platform::File> Open(const std::string& path, platform::OpenMode mode) override {
        return inner_.Open(Through(path), mode);
    }
    uint32_t GetAttributes(const std::string& path) override {
        if (IsJunction(path)) return present_ ? platform::faDirectory | platform::faReparsePoint : platform::kInvalidAttributes;
        return inner_.GetAttributes(Through(path));
    }
    bool SetAttributes(const std::string& path, uint32_t attributes) override {
        return !IsJunction(path) && inner_.SetAttributes(Through(path), attributes);
    }
    bool DeleteFile(const std::string& path) override { return !IsJunction(path) && inner_.DeleteFile(Through(path)); }
    // The junction goes as the link; what it leads to stays.
    bool RemoveDirectory(const std::string& path) override {
        // The folder that holds the junction is not empty while it is there.
        if (present_ && SameFileName(WithTrailingBackslash(path), FolderPart(junction_))) return false;
        if (!IsJunction(path)) return inner_.RemoveDirectory(Through(path));
        const bool was = present_;
        present_ = false;
        return was;
    }
    std::vector<platform::SearchRec> Find(const std::string& pattern, uint32_t filter) override {
        auto found = inner_.Find(Through(pattern), filter);
        const auto folder = WithoutTrailingBackslash(FolderPart(pattern));
        if (present_ && SameFileName(folder, WithoutTrailingBackslash(FolderPart(junction_))) &&
            FileNamePart(pattern) == "*.*" && (filter & platform::faDirectory))
            found.push_back({FileNamePart(junction_), 0, 0, platform::faDirectory | platform::faReparsePoint});
        return found;
    }
    // No short form through the junction: it would be the target's.
    std::string GetShortPathName(const std::string& path) override {
        return Through(path) == path ? inner_.GetShortPathName(path) : std::string();
    }

private:
    bool IsJunction(const std::string& path) const {
        return SameFileName(WithoutTrailingBackslash(path), junction_);
    }
    // The path as Windows follows it: through the junction into its target.
    std::string Through(const std::string& path) const {
        const auto prefix = junction_ + "\\";
        if (!present_ || path.size() < prefix.size() || !SameFileName(path.substr(0, prefix.size()), prefix)) return path;
        return WithTrailingBackslash(target_) + path.substr(prefix.size());
    }

    platform::FileSystem& inner_;
    std::string junction_, target_;
    bool present_ = true;
};

// Puts a junction over the backend in use for the lifetime of the object.
class ScopedJunction {
public:
    ScopedJunction(const std::string& junction, const std::string& target) {
        auto backend = std::make_unique<Backend>(platform::Current(), junction, target);
        files_ = &backend->Junction;
        scope_ = std::make_unique<platform::ScopedBackend>(std::move(backend));
    }
    const JunctionFiles& Files() const { return *files_; }

private:
    struct Backend : platform::ForwardingBackend {
        Backend(platform::Backend& inner, const std::string& junction, const std::string& target)
            : ForwardingBackend(inner), Junction(inner.Files(), junction, target) {}
        platform::FileSystem& Files() override { return Junction; }
        JunctionFiles Junction;
    };
    JunctionFiles* files_ = nullptr;
    std::unique_ptr<platform::ScopedBackend> scope_;
};

}  // namespace tarnwick::test
