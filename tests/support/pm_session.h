// One anchor block and message queue for the whole test program that includes this header, and a
// window class that records what its procedure receives so that tests can compare message
// sequences with tables.
#ifndef TARVELO_TESTS_SUPPORT_PM_SESSION_H
#define TARVELO_TESTS_SUPPORT_PM_SESSION_H

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "os2.h"
#include "win/win_testing.h"

namespace wintest {

struct Received {
    HWND hwnd;
    ULONG msg;
    ULONG mp1;
    ULONG mp2;
    bool operator==(const Received&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Received& r) {
    return os << "{hwnd " << std::hex << r.hwnd << ", msg 0x" << r.msg << ", mp1 0x" << r.mp1 << ", mp2 0x" << r.mp2
              << std::dec << "}";
}

// The messages a window procedure received, and per-test handling that runs before its default.
struct MessageRecorder {
    using Handling = std::function<bool(HWND, ULONG, MPARAM, MPARAM, MRESULT*)>;

    // Notes the message when fRecord, then offers it to the handling: true when that handled it,
    // with *result set.
    bool Receive(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, bool fRecord, MRESULT* result) {
        if (fRecord) log.push_back({hwnd, msg, LONGFROMMP(mp1), LONGFROMMP(mp2)});
        *result = nullptr;
        return handling && handling(hwnd, msg, mp1, mp2, result);
    }

    std::vector<Received> log;
    Handling handling;
};

constexpr PCSZ kRecorderClass = "Recorder";

// Messages the recorder writes down; the rest (focus, window params) only pass through.
inline bool IsRecorded(ULONG msg) {
    switch (msg) {
        case WM_CREATE:
        case WM_DESTROY:
        case WM_SIZE:
        case WM_PAINT:
        case WM_ERASEBACKGROUND:
        case WM_CLOSE:
        case WM_COMMAND:
        case WM_INITMENU:
        case WM_CHAR:
        case WM_BUTTON1DOWN:
        case WM_BUTTON1UP:
        case WM_BUTTON1DBLCLK:
        case WM_BUTTON2DOWN:
        case WM_BUTTON2UP:
        case WM_USER:
        case WM_USER + 1:
        case WM_USER + 2:
            return true;
        default:
            return false;
    }
}

class WinTest : public ::testing::Test {
protected:
    static MessageRecorder& Recorder() {
        static MessageRecorder recorder;
        return recorder;
    }
    static std::vector<Received>& Log() { return Recorder().log; }
    // Per-test handling before the default: return true when handled, with *result set.
    static MessageRecorder::Handling& Handler() { return Recorder().handling; }

    static MRESULT RecorderProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
        MRESULT result;
        if (Recorder().Receive(hwnd, msg, mp1, mp2, IsRecorded(msg), &result)) return result;
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }

    void SetUp() override {
        ASSERT_TRUE(WinRegisterClass(hab_, kRecorderClass, RecorderProc, CS_SIZEREDRAW | CS_SYNCPAINT, 8));
        Log().clear();
        Handler() = nullptr;
        windowsBefore_ = platform::win::testing::LiveWindows();
    }

    void TearDown() override {
        Handler() = nullptr;
        for (HWND hwnd : created_) WinDestroyWindow(hwnd);
        platform::win::testing::RunUntilIdle();
        // Drop whatever a test left queued (WM_QUIT included).
        QMSG qmsg;
        while (platform::win::testing::IsQuitQueued()) WinGetMsg(hab_, &qmsg, NULLHANDLE, 0, 0);
        EXPECT_EQ(platform::win::testing::LiveWindows(), windowsBefore_);
    }

    // A top-level window of the recorder class, destroyed after the test.
    HWND CreateTopLevel(LONG cx = 200, LONG cy = 100, ULONG style = WS_VISIBLE) {
        HWND hwnd = WinCreateWindow(HWND_DESKTOP, kRecorderClass, "", style, 50, 50, cx, cy, NULLHANDLE, HWND_TOP, 1,
                                    nullptr, nullptr);
        created_.push_back(hwnd);
        return hwnd;
    }
    HWND Keep(HWND hwnd) {
        created_.push_back(hwnd);
        return hwnd;
    }

    std::vector<Received> Only(ULONG msg) const {
        std::vector<Received> out;
        for (const Received& r : Log())
            if (r.msg == msg) out.push_back(r);
        return out;
    }

    static inline HAB hab_ = NULLHANDLE;
    std::vector<HWND> created_;
    size_t windowsBefore_ = 0;

    friend class PmSession;
};

class PmSession : public ::testing::Environment {
public:
    void SetUp() override {
        WinTest::hab_ = WinInitialize(0);
        hmq_ = WinCreateMsgQueue(WinTest::hab_, 0);
        ASSERT_NE(hmq_, NULLHANDLE);
    }
    void TearDown() override {
        WinDestroyMsgQueue(hmq_);
        WinTerminate(WinTest::hab_);
    }

private:
    HMQ hmq_ = NULLHANDLE;
};

// Every translation unit that includes this header shares the one registration.
[[maybe_unused]] inline ::testing::Environment* const kPmSession = ::testing::AddGlobalTestEnvironment(new PmSession);

}  // namespace wintest

#endif
