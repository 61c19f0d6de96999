#include "ArchiveHarness.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "compress/Compress.h"
#include "platform/Forwarding.h"
#include "platform/Platform.h"

namespace tarnwick::fuzz {

namespace {

using compress::TCompress;

// A file whose writes count against the disk budget; a write past it is cut short, as on a
// full disk.
class BudgetFile : public platform::ForwardingFile {
public:
    BudgetFile(std::unique_ptr<platform::File> inner, int64_t& used)
        : platform::ForwardingFile(std::move(inner)), used_(used) {}
    int32_t Write(const void* buffer, int32_t count) override {
        const auto allowed = static_cast<int32_t>(std::clamp<int64_t>(kDiskBudget - used_, 0, count));
        const int32_t n = allowed > 0 ? inner().Write(buffer, allowed) : 0;
        if (n > 0) used_ += n;
        return n;
    }

private:
    int64_t& used_;
};

class BudgetFiles : public platform::ForwardingFileSystem {
public:
    using platform::ForwardingFileSystem::ForwardingFileSystem;
    std::unique_ptr<platform::File> Open(const std::string& p, platform::OpenMode m) override {
        auto file = inner().Open(p, m);
        if (!file) return file;
        return std::make_unique<BudgetFile>(std::move(file), used_);
    }
    bool GetDiskFreeSpace(const std::string&, int64_t& bytes) override {
        bytes = kDiskBudget - used_;
        return true;
    }

private:
    int64_t used_ = 0;
};

class BudgetBackend : public platform::ForwardingBackend {
public:
    explicit BudgetBackend(platform::Backend& inner) : platform::ForwardingBackend(inner), files_(inner.Files()) {}
    platform::FileSystem& Files() override { return files_; }

private:
    BudgetFiles files_;
};

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    }
    return true;
}

// Keeps every path inside the harness folder: absolute entry names are taken into a
// subfolder instead of going where they point. A path ending in '!' is skipped and one
// ending in '?' stops the expansion, so the corpus can reach both answers.
void CheckPath(std::string& path, const std::string& folder) {
    if (!path.empty() && path.back() == '!') {
        path.clear();
        return;
    }
    if (!path.empty() && path.back() == '?') {
        path = "*";
        return;
    }
    if (StartsWithNoCase(path, folder)) return;
    std::string flat = path;
    std::replace(flat.begin(), flat.end(), ':', '_');
    while (!flat.empty() && flat.front() == '\\') flat.erase(flat.begin());
    path = folder + "outside\\" + flat;
}

void RemoveTree(const std::string& folder) {
    auto& files = platform::Files();
    const uint32_t all = platform::faAnyFile;
    for (const auto& entry : files.Find(folder + "*.*", all)) {
        if (entry.Name == "." || entry.Name == "..") continue;
        const std::string path = folder + entry.Name;
        files.SetAttributes(path, platform::faNormal);
        if (entry.Attr & platform::faDirectory) {
            RemoveTree(path + "\\");
        } else {
            files.DeleteFile(path);
        }
    }
    std::string self = folder;
    if (self.size() > 3 && self.back() == '\\') self.pop_back();
    files.RemoveDirectory(self);
#ifndef _WIN32
    // Names the virtual Windows cannot search for (wildcards and the like) go the host's way.
    if (files.GetAttributes(self) != platform::kInvalidAttributes) {
        std::error_code error;
        std::filesystem::remove_all(platform::HostPathOf(self), error);
    }
#endif
}

void Configure(TCompress& engine, const std::string& folder, const uint8_t* data, size_t size, bool checkSpace) {
    engine.Key = kFuzzKey;
    engine.MakeDirectories = true;
    engine.CheckSpaceBeforeExpand = checkSpace;
    engine.ExceptionOnFileError = size % 2 == 1;
    engine.SetTargetPath(folder);
    engine.OnRecognize = [](const std::string& id, bool& recognized) { recognized = !id.empty() && id[0] == 'X'; };
    engine.OnExpand = [](Stream& dest, Stream& source, int32_t sourceSize, int32_t, const std::string&,
                         int32_t& checksum) {
        // Copies its data, as a host method that stores bytes would.
        uint8_t buffer[512];
        int64_t left = sourceSize;
        uint32_t sum = 0;
        while (left > 0) {
            const int32_t n = source.Read(buffer, static_cast<int32_t>(std::min<int64_t>(left, sizeof buffer)));
            if (n <= 0) break;
            for (int32_t i = 0; i < n; ++i) sum += buffer[i];
            dest.WriteBuffer(buffer, n);
            left -= n;
        }
        checksum = static_cast<int32_t>(sum);
    };
    engine.OnCheckFile = [folder](std::string& path, compress::TCProcessMode) { CheckPath(path, folder); };
    // An input whose last byte is 0xA? aborts at the second progress report.
    const bool abort = size > 0 && (data[size - 1] & 0xF0) == 0xA0;
    auto reports = std::make_shared<int>(0);
    engine.OnShowProgress = [abort, reports](int32_t& percent) {
        if (percent < 0 || percent > 100) std::abort();  // a percentage out of range is a fault
        if (abort && ++*reports == 2) percent = -1;
    };
}

ArchiveRunResult RunWithBudget(const uint8_t* data, size_t size, const std::string& folder);

}  // namespace

ArchiveRunResult RunArchiveInput(const uint8_t* data, size_t size, const std::string& folder) {
    ArchiveRunResult result = RunWithBudget(data, size, folder);
    RemoveTree(folder);
    return result;
}

namespace {

ArchiveRunResult RunWithBudget(const uint8_t* data, size_t size, const std::string& folder) {
    ArchiveRunResult result;
    platform::ScopedBackend budget(std::make_unique<BudgetBackend>(platform::Current()));
    const std::vector<uint8_t> bytes(data, data + size);

    compress::TCompressedFileList list;
    try {
        TCompress engine;
        Configure(engine, folder, data, size, true);
        MemoryStream source(bytes);
        engine.ListArchiveStream(source, list);
    } catch (const Exception&) {
    }
    result.listed = list.size();

    // Every listed name selected, into folder\all\ with the free-space check; the list then
    // names the files written.
    try {
        TCompress engine;
        Configure(engine, folder + "all\\", data, size, true);
        MemoryStream source(bytes);
        std::vector<std::string> written;
        for (const auto& entry : list) written.push_back(entry.Name);
        engine.ExpandArchiveStream(source, &written);
        result.expanded = written.size();
        for (const auto& path : written) {
            // Every file reported written exists. (A path ending in a separator is left out:
            // the host backend creates "x/" as the file x but does not find it by that path.)
            if (!path.empty() && (path.back() == '/' || path.back() == '\\')) continue;
            if (platform::Files().GetAttributes(path) == platform::kInvalidAttributes) std::abort();
        }
    } catch (const Exception& e) {
        result.failure = e.what();
    }

    // Into folder\some\ without the free-space check: for inputs of even size without a
    // selection, else every other listed name.
    try {
        TCompress engine;
        Configure(engine, folder + "some\\", data, size, false);
        MemoryStream source(bytes);
        if (size % 2 == 0) {
            engine.ExpandArchiveStream(source);
        } else {
            std::vector<std::string> selection;
            for (size_t i = 0; i < list.size(); i += 2) selection.push_back(list[i].Name);
            engine.ExpandArchiveStream(source, &selection);
        }
    } catch (const Exception&) {
    }

    return result;
}

}  // namespace
}  // namespace tarnwick::fuzz
