// Ending Windows with the shutdown privilege held around the request.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/Platform.h"
#include "support/TestSupport.h"
#include "utilities/WinReboot.h"

namespace tarnwick::utilities {
namespace {

#ifndef _WIN32
using WinRebootTest = test::VirtualWindowsTest;

// The privilege changes and restart requests the virtual Windows recorded.
std::vector<std::string> RestartLog() {
    std::vector<std::string> lines;
    // A missing log leaves the stream failed, so the loop adds nothing and the result is an empty
    // list, as for a run that recorded nothing.
    std::ifstream in(platform::HostRoot() / "restart.log");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST_F(WinRebootTest, ExitWindowsHoldsThePrivilegeAroundTheRequest) {
    TWinReboot reboot;
    EXPECT_TRUE(reboot.ExitWindows(platform::kEwxReboot));
    // The request's flags appear in hex in the log: the reboot flag is recorded here as
    // 0x00000002.
    EXPECT_EQ(RestartLog(), (std::vector<std::string>{"SetPrivilege SeShutdownPrivilege enable",
                                                      "ExitWindowsEx 0x00000002",
                                                      "SetPrivilege SeShutdownPrivilege disable"}));
}

TEST_F(WinRebootTest, RefusedRequestIsFalseAndThePrivilegeIsDroppedAgain) {
    // The refusal makes the request itself fail, so no ExitWindowsEx line is logged, yet the
    // disable step still follows.
    platform::CurrentHostRefusals().ExitWindows = true;
    TWinReboot reboot;
    EXPECT_FALSE(reboot.ExitWindows(platform::kEwxReboot));
    EXPECT_EQ(RestartLog(), (std::vector<std::string>{"SetPrivilege SeShutdownPrivilege enable",
                                                      "SetPrivilege SeShutdownPrivilege disable"}));
}

TEST_F(WinRebootTest, WithoutPrivilegesTheRequestGoesOutAllTheSame) {
    platform::CurrentHostRefusals().Privileges = true;
    TWinReboot reboot;
    // With privileges refused, SetPrivilege reports false and the log records no privilege lines.
    EXPECT_FALSE(reboot.SetPrivilege(kShutdownPrivilege, true));
    // The failed privilege change does not stop the request: it is still sent and reported as
    // true.
    EXPECT_TRUE(reboot.ExitWindows(platform::kEwxShutdown));
    EXPECT_EQ(RestartLog(), (std::vector<std::string>{"ExitWindowsEx 0x00000001"}));
}
#else
// Under Windows only the privilege half is tried: a restart request would end the session.
TEST(WinRebootTest, SetPrivilegeAnswersForKnownAndUnknownNames) {
    TWinReboot reboot;
    EXPECT_TRUE(reboot.SetPrivilege(kShutdownPrivilege, true));
    // Disabling right after enabling keeps the privilege from staying on for the rest of the test
    // run.
    EXPECT_TRUE(reboot.SetPrivilege(kShutdownPrivilege, false));
    // An unknown privilege name gives false rather than success.
    EXPECT_FALSE(reboot.SetPrivilege("SeNoSuchPrivilegeAtAll", true));
}
#endif

}  // namespace
}  // namespace tarnwick::utilities
