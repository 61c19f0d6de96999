#include "install/UninstallLog.h"

#include "platform/FileSystem.h"
#include "platform/Platform.h"
#include "startup/SetupLog.h"

namespace tarnwick::install {

UninstallLog UninstallLog::InDirectory(const std::string& directory) {
    std::string folder = directory;
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    return UninstallLog(folder + kUninstallLogName);
}

bool UninstallLog::Remove() const {
    auto& files = platform::Files();
    if (files.GetAttributes(file_) == platform::kInvalidAttributes) return true;
    return files.DeleteFile(file_);
}

std::string ValueLogKey(const std::string& key, const std::string& valueName) { return key + "\\\\" + valueName; }

bool SplitValueLogKey(const std::string& logKey, std::string& key, std::string& valueName) {
    const auto pair = logKey.find("\\\\");
    if (pair == std::string::npos) return false;
    key = logKey.substr(0, pair);
    valueName = logKey.substr(pair + 2);
    return true;
}

bool FitsLogKey(const std::string& key) {
    if (key.empty() || key.find_first_of("=\r\n") != std::string::npos) return false;
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    return !blank(key.front()) && !blank(key.back()) && key.front() != '[' && key.front() != ';';
}

bool UninstallLog::Write(const std::string& section, const std::string& key) const {
    if (!FitsLogKey(key)) {
        startup::LogAction("not logged", key, "the uninstall log cannot hold this name; the uninstall leaves it");
        return false;
    }
    platform::Profiles().WriteString(file_, section, key, "");
    return true;
}

void UninstallLog::WriteTitle(const std::string& title) const {
    platform::Profiles().WriteString(file_, kNameSection, kTitleKey, title);
}

std::string UninstallLog::ReadTitle() const { return platform::Profiles().ReadString(file_, kNameSection, kTitleKey, ""); }

std::vector<std::string> UninstallLog::ReadKeys(const std::string& section) const {
    return platform::Profiles().ReadAllSectionKeys(file_, section);
}

}  // namespace tarnwick::install
