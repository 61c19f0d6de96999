#include "platform/win32/WinApi.h"

#include <string>
#include <vector>

#include "platform/win32/Win32Backend.h"

namespace tarnwick::platform::win32 {

namespace {

constexpr uint32_t kSpecialBits = faHidden | faSysFile | faDirectory | faVolumeID;

// Calls a Windows function that fills a text buffer and answers the length it wrote, or
// the size it needs when the buffer is too small; 0 on failure.
template <class Call>
std::string WithBuffer(Call call) {
    std::string buffer(MAX_PATH + 1, '\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        const DWORD length = call(buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return "";
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.assign(length + 1, '\0');
    }
    return "";
}

int32_t DosTimeOf(const FILETIME& utc) {
    FILETIME local;
    WORD date = 0;
    WORD time = 0;
    if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToDosDateTime(&local, &date, &time)) return 0;
    return static_cast<int32_t>(static_cast<uint32_t>(date) << 16 | time);
}

// Sets the last-write time and the attributes of the file open as handle in one call. No
// attributes at all are given as FILE_ATTRIBUTE_NORMAL, as SetFileAttributes gives them (a
// zero here would leave the attributes as they are). A DOS date-time that names no time
// leaves the time as it is: false then.
bool SetTimeAndAttributes(HANDLE handle, int32_t dosTime, uint32_t attributes) {
    FILE_BASIC_INFO info = {};
    FILETIME local;
    FILETIME utc;
    const auto value = static_cast<uint32_t>(dosTime);
    const bool timed = DosDateTimeToFileTime(static_cast<WORD>(value >> 16), static_cast<WORD>(value), &local) &&
                       LocalFileTimeToFileTime(&local, &utc);
    if (timed) {
        info.LastWriteTime.LowPart = utc.dwLowDateTime;
        info.LastWriteTime.HighPart = static_cast<LONG>(utc.dwHighDateTime);
    }
    info.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
    return SetFileInformationByHandle(handle, FileBasicInfo, &info, sizeof info) && timed;
}

class Win32File : public File {
public:
    explicit Win32File(HANDLE handle) : handle_(handle) {}

    int32_t Read(void* buffer, int32_t count) override {
        DWORD done = 0;
        if (!handle_ || count < 0 || !ReadFile(handle_.get(), buffer, static_cast<DWORD>(count), &done, nullptr))
            return -1;
        return static_cast<int32_t>(done);
    }

    int32_t Write(const void* buffer, int32_t count) override {
        DWORD done = 0;
        if (!handle_ || count < 0 || !WriteFile(handle_.get(), buffer, static_cast<DWORD>(count), &done, nullptr))
            return -1;
        return static_cast<int32_t>(done);
    }

    int64_t Seek(int64_t offset, SeekOrigin origin) override {
        LARGE_INTEGER distance;
        distance.QuadPart = offset;
        LARGE_INTEGER position;
        const DWORD method = origin == SeekOrigin::Begin ? FILE_BEGIN : origin == SeekOrigin::Current ? FILE_CURRENT : FILE_END;
        if (!handle_ || !SetFilePointerEx(handle_.get(), distance, &position, method)) return -1;
        return position.QuadPart;
    }

    int64_t Size() override {
        LARGE_INTEGER size;
        if (!handle_ || !GetFileSizeEx(handle_.get(), &size)) return -1;
        return size.QuadPart;
    }

    bool SetDosTime(int32_t dosTime) override {
        FILETIME local;
        FILETIME utc;
        const auto value = static_cast<uint32_t>(dosTime);
        if (!handle_ || !DosDateTimeToFileTime(static_cast<WORD>(value >> 16), static_cast<WORD>(value), &local) ||
            !LocalFileTimeToFileTime(&local, &utc))
            return false;
        return SetFileTime(handle_.get(), nullptr, nullptr, &utc) != 0;
    }

    int32_t GetDosTime() override {
        FILETIME write;
        if (!handle_ || !GetFileTime(handle_.get(), nullptr, nullptr, &write)) return -1;
        return DosTimeOf(write);
    }

    bool Close() override {
        if (!handle_) return true;
        return CloseHandle(handle_.release()) != 0;
    }

    HANDLE Handle() const { return handle_.get(); }

private:
    UniqueHandle handle_;
};

class Win32FileSystem : public FileSystem {
public:
    std::unique_ptr<File> Open(const std::string& path, OpenMode mode) override {
        // Most files are created where none is: a creation that may not replace anything
        // needs no look at an existing file first (each look-up of a new name reads its
        // folder under Wine).
        if (mode == OpenMode::Create) {
            const HANDLE made = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (made != INVALID_HANDLE_VALUE) return std::make_unique<Win32File>(made);
        }
        // Windows refuses to write a read-only file and to create over a hidden or system
        // one (CREATE_ALWAYS with normal attributes). Wine run as root lets both through,
        // so the rule is checked here as well, giving the Windows result everywhere.
        const DWORD existing = GetFileAttributesA(path.c_str());
        if (existing != INVALID_FILE_ATTRIBUTES && !(existing & FILE_ATTRIBUTE_DIRECTORY)) {
            const DWORD refused = mode == OpenMode::Create     ? FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                                                     FILE_ATTRIBUTE_SYSTEM
                                  : mode == OpenMode::ReadWrite ? FILE_ATTRIBUTE_READONLY
                                                                : 0;
            if (existing & refused) {
                SetLastError(ERROR_ACCESS_DENIED);
                return nullptr;
            }
        }
        const DWORD access = mode == OpenMode::Read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
        const DWORD disposition = mode == OpenMode::Create ? CREATE_ALWAYS : OPEN_EXISTING;
        const HANDLE handle = CreateFileA(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) return nullptr;
        return std::make_unique<Win32File>(handle);
    }

    uint32_t GetAttributes(const std::string& path) override { return GetFileAttributesA(path.c_str()); }

    bool SetAttributes(const std::string& path, uint32_t attributes) override {
        return SetFileAttributesA(path.c_str(), attributes) != 0;
    }

    // One open with the right to change attributes only (granted on a read-only file too),
    // one call for both, one close: each is a round trip to the server under Wine.
    bool SetAttributesAndDosTime(const std::string& path, uint32_t attributes, int32_t dosTime) override {
        const HANDLE opened = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                          nullptr, OPEN_EXISTING, 0, nullptr);
        if (opened == INVALID_HANDLE_VALUE) return false;
        UniqueHandle handle(opened);
        const bool set = SetTimeAndAttributes(handle.get(), dosTime, attributes);
        return CloseHandle(handle.release()) != 0 && set;
    }

    // The handle was opened for writing: it may set the attributes before it is closed,
    // which saves opening the file once more by its path.
    bool FinishFile(File& file, const std::string& path, int32_t dosTime, uint32_t attributes) override {
        auto* own = dynamic_cast<Win32File*>(&file);
        if (!own || !own->Handle()) return FileSystem::FinishFile(file, path, dosTime, attributes);
        const bool set = SetTimeAndAttributes(own->Handle(), dosTime, attributes);
        return file.Close() && set;
    }

    bool DeleteFile(const std::string& path) override { return DeleteFileA(path.c_str()) != 0; }

    bool RenameFile(const std::string& from, const std::string& to) override {
        return MoveFileA(from.c_str(), to.c_str()) != 0;
    }

    // One open of the source, the rename and the attributes through it, one close: under
    // Wine three round trips to the server where a rename and a separate stamp take seven.
    // A rename the handle cannot do (another volume, a name that exists) fails with nothing
    // changed; the caller's slower way takes over.
    bool RenameAndStamp(const std::string& from, const std::string& to, uint32_t attributes, int32_t dosTime,
                        bool& stamped) override {
        stamped = false;
        const int length = MultiByteToWideChar(CP_ACP, 0, to.c_str(), -1, nullptr, 0);
        if (length <= 1) return false;
        std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + static_cast<size_t>(length) * sizeof(WCHAR));
        auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
        rename->ReplaceIfExists = FALSE;
        rename->RootDirectory = nullptr;
        rename->FileNameLength = static_cast<DWORD>(length - 1) * sizeof(WCHAR);
        if (MultiByteToWideChar(CP_ACP, 0, to.c_str(), -1, rename->FileName, length) != length) return false;
        const HANDLE opened = CreateFileA(from.c_str(), DELETE | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                          0, nullptr);
        if (opened == INVALID_HANDLE_VALUE) return false;
        UniqueHandle handle(opened);
        if (!SetFileInformationByHandle(handle.get(), FileRenameInfo, rename, static_cast<DWORD>(buffer.size())))
            return false;
        stamped = SetTimeAndAttributes(handle.get(), dosTime, attributes);
        stamped = CloseHandle(handle.release()) != 0 && stamped;
        return true;
    }

    bool CreateDirectory(const std::string& path) override { return CreateDirectoryA(path.c_str(), nullptr) != 0; }

    bool RemoveDirectory(const std::string& path) override { return RemoveDirectoryA(path.c_str()) != 0; }

    std::string GetCurrentDirectory() override {
        return WithBuffer([](char* buffer, DWORD size) { return GetCurrentDirectoryA(size, buffer); });
    }

    bool SetCurrentDirectory(const std::string& path) override { return SetCurrentDirectoryA(path.c_str()) != 0; }

    std::vector<SearchRec> Find(const std::string& pattern, uint32_t attributeFilter) override {
        std::vector<SearchRec> found;
        WIN32_FIND_DATAA data;
        UniqueFind search(FindFirstFileA(pattern.c_str(), &data));
        if (search.get() == INVALID_HANDLE_VALUE) return found;
        do {
            // Entries with a special attribute come only when the filter asks for it.
            if ((data.dwFileAttributes & kSpecialBits) & ~attributeFilter) continue;
            SearchRec rec;
            rec.Name = data.cFileName;
            rec.Size = static_cast<int64_t>(static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow);
            rec.Time = DosTimeOf(data.ftLastWriteTime);
            rec.Attr = data.dwFileAttributes;
            found.push_back(std::move(rec));
        } while (FindNextFileA(search.get(), &data));
        return found;
    }

    bool GetDiskFreeSpace(const std::string& path, int64_t& freeBytes) override {
        // Any path on the drive will do: the question goes to the drive's root.
        const std::string full = GetFullPathName(path);
        if (full.size() < 3 || full[1] != ':') return false;
        const std::string root = full.substr(0, 3);
        ULARGE_INTEGER available;
        if (!GetDiskFreeSpaceExA(root.c_str(), &available, nullptr, nullptr)) return false;
        freeBytes = static_cast<int64_t>(available.QuadPart);
        return true;
    }

    std::string GetShortPathName(const std::string& path) override {
        return WithBuffer([&](char* buffer, DWORD size) { return GetShortPathNameA(path.c_str(), buffer, size); });
    }

    std::string GetShortName(const std::string& path) override {
        // A search finds the entry itself and tells both its names. A wildcard would match
        // other names, and "." or ".." name no entry of their own: those take the long way.
        const auto slash = path.find_last_of("\\/:");
        const auto name = slash == std::string::npos ? path : path.substr(slash + 1);
        if (name.empty() || name == "." || name == ".." || path.find_first_of("*?") != std::string::npos)
            return FileSystem::GetShortName(path);
        WIN32_FIND_DATAA data;
        UniqueFind search(FindFirstFileA(path.c_str(), &data));
        if (search.get() == INVALID_HANDLE_VALUE) return {};
        return data.cAlternateFileName[0] ? data.cAlternateFileName : data.cFileName;
    }

    std::string GetFullPathName(const std::string& path) override {
        if (path.empty()) return "";
        return WithBuffer(
            [&](char* buffer, DWORD size) { return GetFullPathNameA(path.c_str(), size, buffer, nullptr); });
    }

    std::string GetWindowsDirectory() override {
        return WithBuffer([](char* buffer, DWORD size) { return GetWindowsDirectoryA(buffer, size); });
    }
};

}  // namespace

std::unique_ptr<FileSystem> MakeFileSystem() { return std::make_unique<Win32FileSystem>(); }

}  // namespace tarnwick::platform::win32
