// What Windows reads from setup.exe and the toolkit's programs before they run: the
// embedded manifests (setup.exe's own, and the toolkit's that this test program embeds;
// Windows refuses to start a program whose manifest it cannot parse), setup.exe's version
// resource, and the DLL search limited to System32 at start.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/Win32Backend.h"

namespace {

// The manifest Windows reads when it starts a program: resource 1 of type RT_MANIFEST of the
// module (nullptr: this program).
std::string ManifestOf(HMODULE module) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    if (!found) return "";
    HGLOBAL loaded = LoadResource(module, found);
    const auto* bytes = static_cast<const char*>(LockResource(loaded));
    return bytes ? std::string(bytes, SizeofResource(module, found)) : std::string();
}

std::string SetupManifest() {
    const std::string setup = std::string("Z:") + TARNWICK_SETUP_EXE;
    HMODULE module = LoadLibraryExA(setup.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return "";
    std::string manifest = ManifestOf(module);
    FreeLibrary(module);
    return manifest;
}

std::string VersionString(const std::vector<char>& info, const std::string& name) {
    void* value = nullptr;
    UINT size = 0;
    const std::string path = "\\StringFileInfo\\040904E4\\" + name;
    if (!VerQueryValueA(info.data(), path.c_str(), &value, &size) || size == 0) return "<missing>";
    return std::string(static_cast<const char*>(value));
}

// setup.exe asks for administrator rights; the toolkit's other programs (this test program)
// run with the rights of whoever starts them. Both name common controls 6, DPI awareness and
// the supported Windows versions.
TEST(WindowsStart, SetupAloneAsksForAdministratorRightsBothNameTheSupportedWindows) {
    const struct {
        const char* program;
        std::string manifest;
        const char* level;
    } cases[] = {
        {"setup.exe", SetupManifest(), "level=\"requireAdministrator\""},
        {"this test program", ManifestOf(nullptr), "level=\"asInvoker\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        ASSERT_FALSE(c.manifest.empty());
        for (const char* part : {c.level, "Microsoft.Windows.Common-Controls", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",
                                 "{e2011457-1546-43c5-a5fe-008deee3d3f0}", "<dpiAware"})
            EXPECT_NE(c.manifest.find(part), std::string::npos) << part;
    }
}

TEST(WindowsStart, SetupCarriesItsVersion) {
    const std::string setup = std::string("Z:") + TARNWICK_SETUP_EXE;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(setup.c_str(), &ignored);
    ASSERT_GT(size, 0u) << setup;
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(setup.c_str(), 0, size, info.data()));
    EXPECT_EQ(VersionString(info, "ProductName"), "Tarnwick");
    EXPECT_EQ(VersionString(info, "OriginalFilename"), "setup.exe");
    EXPECT_EQ(VersionString(info, "FileVersion"), TARNWICK_VERSION_TEXT);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &fixedSize));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

// The probe library lies next to this program: found there by name until the search is
// limited, then no longer (System32 does not hold it), while system libraries still load.
TEST(WindowsStart, DllSearchIsLimitedToSystem32) {
    HMODULE probe = LoadLibraryA("twk_dll_probe.dll");
    ASSERT_NE(probe, nullptr) << "the probe library next to the program should load before the limit";
    FreeLibrary(probe);
    EXPECT_TRUE(tarnwick::platform::win32::RestrictDllSearchToSystem32());
    probe = LoadLibraryA("twk_dll_probe.dll");
    EXPECT_EQ(probe, nullptr);
    if (probe) FreeLibrary(probe);
    HMODULE system = LoadLibraryA("version.dll");
    EXPECT_NE(system, nullptr);
}

}  // namespace
