// The script table (wizard/ScriptKeys.h) against what setup does: ReadInstallScript asks the
// profile functions for exactly the table's [Setup Screen] keys, in its order, with its text
// defaults; every display style, logo position and font style name of the table is one that
// setup's own functions accept, and together they reach every effect and placement.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/Forwarding.h"
#include "platform/Profile.h"
#include "WizardFixture.h"
#include "wizard/ScriptKeys.h"
#include "wizard/WizardRules.h"

namespace tarnwick::test {
namespace {

struct ReadCall {
    std::string Section, Key, Default;
};

// The profile functions of the backend in use, each read written down.
class RecordingProfile : public platform::Profile {
public:
    explicit RecordingProfile(platform::Profile& inner) : inner_(inner) {}
    std::string ReadString(const std::string& file, const std::string& section, const std::string& key,
                           const std::string& defaultValue) override {
        calls.push_back({section, key, defaultValue});
        return inner_.ReadString(file, section, key, defaultValue);
    }
    std::vector<std::string> ReadSectionKeys(const std::string& file, const std::string& section) override {
        return inner_.ReadSectionKeys(file, section);
    }
    std::vector<std::string> ReadAllSectionKeys(const std::string& file, const std::string& section) override {
        return inner_.ReadAllSectionKeys(file, section);
    }
    std::vector<std::pair<std::string, std::string>> ReadSectionValues(const std::string& file,
                                                                       const std::string& section) override {
        return inner_.ReadSectionValues(file, section);
    }
    void WriteString(const std::string& file, const std::string& section, const std::string& key,
                     const std::string& value) override {
        inner_.WriteString(file, section, key, value);
    }
    std::vector<ReadCall> calls;

private:
    platform::Profile& inner_;
};

class RecordingBackend : public platform::ForwardingBackend {
public:
    explicit RecordingBackend(platform::Backend& inner) : ForwardingBackend(inner), profile(inner.Profiles()) {}
    platform::Profile& Profiles() override { return profile; }
    RecordingProfile profile;
};

class ScriptKeysTest : public WizardTest {};

TEST_F(ScriptKeysTest, TheReaderAsksForTheTableKeysInTheTableOrder) {
    CreateWizard();
    const std::string folder = windows.Scratch() + "work\\";
    windows.CreateDirectories(folder);
    startup::WorkDir = folder;
    auto recording = std::make_unique<RecordingBackend>(platform::Current());
    auto& calls = recording->profile.calls;
    platform::ScopedBackend scope(std::move(recording));
    w->ReadInstallScript(folder);  // no install.cfg: every key is asked for and takes its default

    std::vector<std::string> asked;
    std::map<std::string, std::string> defaults;
    std::set<std::string> otherSections;
    for (const auto& call : calls) {
        if (call.Section == wizard::kSetupScreenSection) {
            asked.push_back(call.Key);
            defaults[call.Key] = call.Default;
        } else {
            otherSections.insert(call.Section + "/" + call.Key);
        }
    }
    std::vector<std::string> table;
    for (const auto& key : wizard::SetupScreenKeyNames()) table.push_back(key.Name);
    EXPECT_EQ(asked, table);
    EXPECT_EQ(otherSections, (std::set<std::string>{std::string(wizard::kIniRegSection) + "/" + wizard::kIniRegCountKey}));

    // The defaults of text keys as the table states them ("none" is the empty text; a
    // parenthesis explains the value).
    for (const auto& key : wizard::kSetupScreenKeys) {
        if (key.Type == wizard::ScriptValue::svYesNo || key.Type == wizard::ScriptValue::svNumber ||
            key.Type == wizard::ScriptValue::svColour)
            continue;
        std::string stated = key.Default;
        stated = stated == "none" ? "" : stated.substr(0, stated.find(" ("));
        EXPECT_EQ(defaults[key.Name], stated) << key.Name;
    }
}

TEST(ScriptNames, EveryNameOfTheTableIsOneSetupAccepts) {
    std::set<int> effects;
    for (const char* style : wizard::kDisplayStyles) {
        const auto effect = wizard::EffectForDisplayStyle(style);
        ASSERT_TRUE(effect) << style;
        effects.insert(*effect);
    }
    EXPECT_EQ(effects.size(), static_cast<std::size_t>(ui::bdTileImage) + 1) << "an effect has no name in the table";

    wizard::BannerGeometry banner{800, 150, 60, 120};
    std::set<std::pair<int, int>> places;
    for (const char* position : wizard::kLogoPositions) {
        const auto at = wizard::LogoPlacement(position, banner, 40, 30);
        ASSERT_TRUE(at) << position;
        places.insert({at->X, at->Y});
    }
    EXPECT_EQ(places.size(), std::size(wizard::kLogoPositions));

    ui::TFontStyles all = 0;
    for (const char* name : wizard::kFontStyleNames) {
        const auto style = wizard::ParseFontStyle(std::string(name) + ",");
        EXPECT_NE(style, 0u) << name;
        EXPECT_EQ(all & style, 0u) << name;
        all |= style;
    }
    EXPECT_EQ(all, ui::fsBold | ui::fsItalic | ui::fsUnderline | ui::fsStrikeOut);
}

}  // namespace
}  // namespace tarnwick::test
