#include "install/UninstallLog.h"

#include "platform/FileSystem.h"
#include "platform/Platform.h"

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

void UninstallLog::Write(const std::string& section, const std::string& key) const {
    platform::Profiles().WriteString(file_, section, key, "");
}

void UninstallLog::WriteTitle(const std::string& title) const {
    platform::Profiles().WriteString(file_, kNameSection, kTitleKey, title);
}

std::string UninstallLog::ReadTitle() const { return platform::Profiles().ReadString(file_, kNameSection, kTitleKey, ""); }

std::vector<std::string> UninstallLog::ReadKeys(const std::string& section) const {
    return platform::Profiles().ReadAllSectionKeys(file_, section);
}

}  // namespace tarnwick::install
