// One anchor block and message queue for the whole test program that includes this header, and a
// window class that records what its procedure receives, each message marked sent or posted, so
// that tests can compare message sequences with tables (exactly, or allowing optional messages).
#ifndef TARVELO_TESTS_SUPPORT_PM_SESSION_H
#define TARVELO_TESTS_SUPPORT_PM_SESSION_H

#include <gtest/gtest.h>

#include <algorithm>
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
    bool posted = false;  // delivered from the queue; false for a sent message
    bool operator==(const Received&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Received& r) {
    return os << "{hwnd " << std::hex << r.hwnd << ", msg 0x" << r.msg << ", mp1 0x" << r.mp1 << ", mp2 0x" << r.mp2
              << std::dec << (r.posted ? ", posted}" : ", sent}");
}

// How a line of an expected sequence matches a received message.
enum SequenceFlags : unsigned {
    kSent = 0x01,      // came from WinSendMsg
    kPosted = 0x02,    // came from the queue through WinDispatchMsg
    kOptional = 0x04,  // may be missing; when there, it stands at this place
    kParam1 = 0x08,    // mp1 must be as given
    kParam2 = 0x10,    // mp2 must be as given
    kParams = kParam1 | kParam2,
};

struct Expected {
    HWND hwnd;  // NULLHANDLE: any window
    ULONG msg;
    unsigned flags;
    ULONG mp1 = 0;
    ULONG mp2 = 0;
};

inline bool MatchesLine(const Received& r, const Expected& e) {
    if (r.msg != e.msg || (e.hwnd && r.hwnd != e.hwnd)) return false;
    if ((e.flags & kSent) && r.posted) return false;
    if ((e.flags & kPosted) && !r.posted) return false;
    if ((e.flags & kParam1) && r.mp1 != e.mp1) return false;
    return !(e.flags & kParam2) || r.mp2 == e.mp2;
}

// True when log[i..] matches expected[j..]; an optional line is tried both ways. *deepest is the
// furthest log entry that any attempt reached, for the failure message.
inline bool MatchesFrom(const std::vector<Received>& log, size_t i, const std::vector<Expected>& expected, size_t j,
                        size_t* deepest) {
    *deepest = std::max(*deepest, i);
    if (j == expected.size()) return i == log.size();
    if (i < log.size() && MatchesLine(log[i], expected[j]) && MatchesFrom(log, i + 1, expected, j + 1, deepest))
        return true;
    return (expected[j].flags & kOptional) && MatchesFrom(log, i, expected, j + 1, deepest);
}

// The whole log against the table, in the manner of a window system's own message tests.
inline ::testing::AssertionResult MatchesSequence(const std::vector<Received>& log,
                                                  const std::vector<Expected>& expected) {
    size_t deepest = 0;
    if (MatchesFrom(log, 0, expected, 0, &deepest)) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "the table does not match from log entry " << deepest << " on:";
    for (size_t i = 0; i < log.size(); ++i) failure << "\n  " << (i == deepest ? "> " : "  ") << log[i];
    return failure;
}

// The messages a window procedure received, and per-test handling that runs before its default.
struct MessageRecorder {
    using Handling = std::function<bool(HWND, ULONG, MPARAM, MPARAM, MRESULT*)>;

    // Notes the message when fRecord, then offers it to the handling: true when that handled it,
    // with *result set.
    bool Receive(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, bool fRecord, MRESULT* result) {
        if (fRecord) Note(hwnd, msg, mp1, mp2);
        *result = nullptr;
        return handling && handling(hwnd, msg, mp1, mp2, result);
    }

    // Writes the message down, from inside the window procedure that received it.
    void Note(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
        log.push_back({hwnd, msg, LONGFROMMP(mp1), LONGFROMMP(mp2), platform::win::testing::InPostedMessage()});
    }

    std::vector<Received> log;
    Handling handling;
    std::vector<ULONG> alsoRecorded;  // for one test, beyond IsRecorded's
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
        case WM_USER + 2: return true;
        default: return false;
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
        const std::vector<ULONG>& also = Recorder().alsoRecorded;
        bool fRecord = IsRecorded(msg) || std::find(also.begin(), also.end(), msg) != also.end();
        if (Recorder().Receive(hwnd, msg, mp1, mp2, fRecord, &result)) return result;
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }

    void SetUp() override {
        ASSERT_TRUE(WinRegisterClass(hab_, kRecorderClass, RecorderProc, CS_SIZEREDRAW | CS_SYNCPAINT, 8));
        Log().clear();
        Handler() = nullptr;
        Recorder().alsoRecorded.clear();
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
