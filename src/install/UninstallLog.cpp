#include "install/UninstallLog.h"

#include <algorithm>
#include <unordered_map>

#include "platform/Exceptions.h"
#include "platform/FileSystem.h"
#include "platform/PathText.h"
#include "platform/Platform.h"
#include "startup/SetupLog.h"

namespace tarnwick::install {

// The log's text as this process wrote it, once the file is known to hold nothing else.
struct UninstallLog::Text {
    struct Section {
        std::string Name;
        std::vector<std::pair<std::string, std::string>> Keys;
        std::unordered_map<std::string, size_t> Index;  // key in lower case -> place in Keys
    };
    // Who wrote what the file holds: not yet known (looked at once, at the first write); this
    // text alone (or the file is missing and the text empty); or others as well, so that
    // every write goes through the profile functions, which read the file first.
    enum class Writer { Unknown, Ours, Others } HeldBy = Writer::Unknown;
    std::vector<Section> Sections;

    std::string Lines() const {
        // As Windows writes it: no blank line between sections.
        std::string text;
        for (const auto& section : Sections) {
            text += "[" + section.Name + "]\r\n";
            for (const auto& [key, value] : section.Keys) text += key + "=" + value + "\r\n";
        }
        return text;
    }
};

UninstallLog::UninstallLog(std::string file) : file_(std::move(file)), text_(std::make_shared<Text>()) {}

UninstallLog UninstallLog::InDirectory(const std::string& directory) {
    std::string folder = directory;
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    return UninstallLog(folder + kUninstallLogName);
}

bool UninstallLog::Remove() const {
    auto& files = platform::Files();
    const bool gone = files.GetAttributes(file_) == platform::kInvalidAttributes || files.DeleteFile(file_);
    *text_ = Text{gone ? Text::Writer::Ours : Text::Writer::Others, {}};
    return gone;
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
    Put(section, key, "");
    return true;
}

void UninstallLog::WriteTitle(const std::string& title) const { Put(kNameSection, kTitleKey, title); }

void UninstallLog::Put(const std::string& section, const std::string& key, const std::string& value) const {
    auto& files = platform::Files();
    if (text_->HeldBy == Text::Writer::Unknown)
        text_->HeldBy = files.GetAttributes(file_) == platform::kInvalidAttributes ? Text::Writer::Ours : Text::Writer::Others;
    if (text_->HeldBy == Text::Writer::Others) {
        platform::Profiles().WriteString(file_, section, key, value);
        return;
    }
    // Names compare as the profile functions compare them, letter case ignored.
    auto& sections = text_->Sections;
    auto at = std::find_if(sections.begin(), sections.end(),
                           [&](const Text::Section& each) { return SameFileName(each.Name, section); });
    const bool newSection = at == sections.end();
    if (newSection) at = sections.insert(sections.end(), Text::Section{section, {}, {}});
    const auto [place, isNew] = at->Index.emplace(LowerCaseAscii(key), at->Keys.size());
    if (!isNew && at->Keys[place->second].second == value) return;  // the line stands already
    if (isNew)
        at->Keys.emplace_back(key, value);
    else
        at->Keys[place->second].second = value;

    // A new key of the last section is added to the end of the file; anything else writes
    // the whole text again.
    const bool append = isNew && !newSection && at + 1 == sections.end();
    const std::string line = key + "=" + value + "\r\n";
    const std::string text = append ? line : text_->Lines();
    auto out = files.Open(file_, append ? platform::OpenMode::ReadWrite : platform::OpenMode::Create);
    const auto size = static_cast<int32_t>(text.size());
    const bool written = out && (!append || out->Seek(0, platform::SeekOrigin::End) >= 0) &&
                         out->Write(text.data(), size) == size;
    if (!(out && out->Close() && written)) {
        // What the file holds is no longer known.
        text_->HeldBy = Text::Writer::Others;
        throw EOSError(FormatMessage("Unable to write to %s", file_));
    }
}

std::string UninstallLog::ReadTitle() const { return platform::Profiles().ReadString(file_, kNameSection, kTitleKey, ""); }

std::vector<std::string> UninstallLog::ReadKeys(const std::string& section) const {
    return platform::Profiles().ReadAllSectionKeys(file_, section);
}

}  // namespace tarnwick::install
