// A wizard on the headless toolkit over install media made for the test: a media folder
// with setup.exe, install.cfg, finstall.cfg and a segment set of one archive of the
// author's folder C:\app\, and the wizard created on it as the program entry creates it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bootstrap/MediaExpansion.h"
#include "segment/SetKit.h"
#include "startup/Workspace.h"
#include "support/TestSupport.h"
#include "support/UiTestSupport.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/headless/HeadlessBackend.h"
#include "wizard/WizardWindow.h"

namespace tarnwick::test {

using ui::test::ActingDialogs;

// A picture file of w x h pixels in one colour: a 24-bit BMP.
inline std::vector<uint8_t> BmpFile(int w, int h) {
    const int row = (w * 3 + 3) / 4 * 4;
    const uint32_t size = 54 + static_cast<uint32_t>(row * h);
    std::vector<uint8_t> out(size, 0);
    auto put32 = [&](std::size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    put32(22, static_cast<uint32_t>(h));
    out[26] = 1;
    out[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out[54 + static_cast<std::size_t>(y * row + x * 3)] = 0xC0;
    return out;
}

// A GIF of w x h pixels in one colour. The LZW data sends a clear code before every two
// pixels, so every code stays 3 bits wide.
inline std::vector<uint8_t> GifFile(int w, int h) {
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    auto put16 = [&](int v) {
        out.push_back(static_cast<uint8_t>(v));
        out.push_back(static_cast<uint8_t>(v >> 8));
    };
    put16(w);
    put16(h);
    out.insert(out.end(), {0x80, 0, 0});              // global table of 2 colours
    out.insert(out.end(), {0x20, 0x40, 0xC0, 0xFF, 0xFF, 0xFF});
    out.push_back(0x2C);
    put16(0);
    put16(0);
    put16(w);
    put16(h);
    out.push_back(0);
    out.push_back(2);  // minimum code size: clear 4, end 5, codes of 3 bits
    std::vector<uint8_t> data;
    uint32_t bits = 0;
    int count = 0;
    auto code = [&](uint32_t c) {
        bits |= c << count;
        count += 3;
        while (count >= 8) {
            data.push_back(static_cast<uint8_t>(bits));
            bits >>= 8;
            count -= 8;
        }
    };
    const int pixels = w * h;
    for (int i = 0; i < pixels; ++i) {
        if (i % 2 == 0) code(4);
        code(0);
    }
    code(5);
    if (count > 0) data.push_back(static_cast<uint8_t>(bits));
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - at);
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + n));
    }
    out.push_back(0);
    out.push_back(0x3B);
    return out;
}

inline const std::string kLicenseText = "LICENCE\r\nUse it well.\r\n";

class WizardTest : public ::testing::Test {
protected:
    void SetUp() override {
        startup::ResetWorkspaceState();
        bootstrap::WorkspaceMadeByThisRun = false;
        media = windows.Scratch() + "media\\";
        windows.CreateDirectories(media);
        windows.WriteFileBytes(media + "setup.exe", std::string("MZ setup program"));
        auto acting = std::make_unique<ActingDialogs>();
        dialogs = acting.get();
        dialogScope = std::make_unique<ui::ScopedDialogs>(std::move(acting));
    }
    void TearDown() override {
        // The windows go first (their destruction removes the workspace), then the state.
        ui::Application().Reset();
        dialogScope.reset();
        startup::ResetWorkspaceState();
    }

    // The media: the two scripts and the packed files (name below C:\app\, contents).
    void WriteMedia(const std::string& installCfg, const std::vector<std::pair<std::string, std::string>>& files,
                    const std::vector<size_t>& payloads = {}) {
        windows.WriteFileBytes(media + "install.cfg", installCfg);
        std::string plan;
        std::vector<std::string> names;
        for (const auto& [name, contents] : files) {
            plan += "Installation Directory,C:\\app\\" + name + "\r\n";
            names.push_back(name);
        }
        windows.WriteFileBytes(media + "finstall.cfg", plan);
        WriteSegments(windows, media, "disk", MakeSetStream({Arc("C:\\app\\*.*", files, names)}), payloads);
    }

    // Creates the wizard as the program entry does (setup.exe started with the media folder
    // as its argument) without showing it.
    wizard::TDisplayScreen* CreateWizard() {
        w = ui::Application().CreateForm<wizard::TDisplayScreen>(startup::ParseStartCommand({media}));
        return w;
    }

    // Shows the wizard and lets its timer start the bootstrap window.
    void StartWizard() {
        if (!w) CreateWizard();
        ui::Application().Dispatch([this] { w->Show(); });
        backend.Advance(1000);
    }

    std::vector<std::string> Shown() const {
        std::vector<std::string> texts;
        for (const auto& shown : dialogs->History()) texts.push_back(shown.Kind + ": " + shown.Text);
        return texts;
    }

    bool Click(ui::TControl& control) { return ui::headless::Click(control); }

    VirtualWindows windows;
    ui::headless::ScopedHeadless toolkit;
    ui::headless::HeadlessBackend& backend = toolkit.Backend();
    ActingDialogs* dialogs = nullptr;
    std::unique_ptr<ui::ScopedDialogs> dialogScope;
    std::string media;
    wizard::TDisplayScreen* w = nullptr;
};

}  // namespace tarnwick::test
