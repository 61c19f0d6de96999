#include "HostProfileHarness.h"

#include <cstdlib>

#include "platform/Exceptions.h"
#include "platform/Platform.h"
#include "platform/Profile.h"
#include "platform/host/WinPath.h"

namespace tarnwick::fuzz {

namespace {

// The sections the program reads, and a short one the seeds use.
const char* const kSections[] = {"Setup Screen", "INI\\Registry", "Desktop", "Files", "Folder", "Registry", "Name", "S"};

}  // namespace

HostProfileRunResult RunHostProfileInput(const uint8_t* data, size_t size, const std::string& folder) {
    const std::string file = folder + "fuzz.ini";
    {
        auto out = platform::Files().Open(file, platform::OpenMode::Create);
        if (!out) std::abort();
        if (size > 0 && out->Write(data, static_cast<int32_t>(size)) != static_cast<int32_t>(size)) std::abort();
    }
    auto& profiles = platform::Profiles();
    HostProfileRunResult result;
    for (const char* section : kSections) {
        const auto values = profiles.ReadSectionValues(file, section);
        const auto keys = profiles.ReadSectionKeys(file, section);
        const auto all = profiles.ReadAllSectionKeys(file, section);
        result.keys += all.size();
        if (keys.size() > all.size() || all.size() != values.size()) std::abort();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i] != values[i].first) std::abort();
        // The value read by name is the first of that name in the section.
        for (size_t i = 0; i < values.size(); ++i) {
            bool first = true;
            // Names compare as the profile functions compare them: letter case folded by
            // the ANSI code page, so "š" and "Š" are one letter.
            for (size_t j = 0; j < i && first; ++j) first = !platform::host::EqualNames(values[j].first, values[i].first);
            if (first && profiles.ReadString(file, section, values[i].first, "\x01") != values[i].second) std::abort();
        }
        (void)platform::ReadProfileInteger(profiles, file, section, "Count", -1);
    }
    // A write goes into whatever the file held, and reads back.
    try {
        profiles.WriteString(file, "S", "Fuzz Key", "fuzz value");
    } catch (const EOSError&) {
        return result;
    }
    if (profiles.ReadString(file, "S", "Fuzz Key", "") != "fuzz value") std::abort();
    platform::Files().DeleteFile(file);
    return result;
}

}  // namespace tarnwick::fuzz
