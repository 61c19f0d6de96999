// Helpers of the start-up tests: a clean process state per test, and a backend whose clock
// stands still at a chosen time.
#pragma once

#include <memory>

#include "platform/Forwarding.h"
#include "platform/Platform.h"
#include "startup/Workspace.h"
#include "support/TestSupport.h"

namespace tarnwick::test {

// A virtual Windows and the start-up state as at program start, for each test.
class StartupTest : public VirtualWindowsTest {
protected:
    StartupTest() { startup::ResetWorkspaceState(); }
    ~StartupTest() override { startup::ResetWorkspaceState(); }
};

class FixedClock : public platform::System {
public:
    FixedClock(platform::System& inner, platform::LocalTime now) : inner_(inner), now_(now) {}
    platform::LocalTime Now() override { return now_; }
    void YieldProcessor() override { inner_.YieldProcessor(); }
    bool SetPrivilege(const std::string& name, bool enable) override { return inner_.SetPrivilege(name, enable); }
    bool ExitWindowsEx(uint32_t flags) override { return inner_.ExitWindowsEx(flags); }
    std::string ProgramPath() override { return inner_.ProgramPath(); }

private:
    platform::System& inner_;
    platform::LocalTime now_;
};

// The backend in use, seen with its clock stopped at now. Install over the current one
// with ScopedBackend; it borrows the current backend, which must outlive it.
class FixedClockBackend : public platform::ForwardingBackend {
public:
    FixedClockBackend(platform::Backend& inner, platform::LocalTime now)
        : platform::ForwardingBackend(inner), clock_(inner.Sys(), now) {}
    platform::System& Sys() override { return clock_; }

private:
    FixedClock clock_;
};

}  // namespace tarnwick::test
