// 100,000 names into a real list box through LM_INSERTITEM, sorted and at the end, with the
// window's drawing off (as a directory list is filled) and on, on Qt's offscreen platform.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QtGlobal>

#include <random>
#include <string>
#include <vector>

#include "os2.h"
#include "win/win_testing.h"

namespace {

constexpr size_t kNames = 100000;

std::vector<std::string> RandomNames() {
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";
    std::mt19937 rng(42);
    std::uniform_int_distribution<size_t> length(4, 16);
    // The bound is inclusive: 65 bytes with the terminating null, less 2, gives 63, the index of
    // the last character.
    std::uniform_int_distribution<size_t> pick(0, sizeof(kChars) - 2);
    std::vector<std::string> out;
    for (size_t i = 0; i < kNames; ++i) {
        std::string name(length(rng), ' ');
        for (char& c : name) c = kChars[pick(rng)];
        out.push_back(name + ".ico");
    }
    return out;
}

// Owns one session with its queue, a frame and the list box in it. The constructor builds them in
// the order in which they depend on each other, and the destructor takes them down in reverse.
class ListBoxFill {
public:
    ListBoxFill() {
        // Qt reads this variable when its application object is created, so it has to be set
        // before the first window call.
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
        hab_ = WinInitialize(0);
        hmq_ = WinCreateMsgQueue(hab_, 0);
        frame_ = WinCreateWindow(HWND_DESKTOP, WC_FRAME, "", WS_VISIBLE, 0, 0, 400, 300, NULLHANDLE, HWND_TOP, 1,
                                 nullptr, nullptr);
        list_ = WinCreateWindow(frame_, WC_LISTBOX, "", WS_VISIBLE | LS_HORZSCROLL, 10, 10, 300, 250, frame_, HWND_TOP,
                                2, nullptr, nullptr);
    }
    ~ListBoxFill() {
        // Destroying the frame also destroys the list box, its child, so list_ needs no call of
        // its own.
        WinDestroyWindow(frame_);
        WinDestroyMsgQueue(hmq_);
        WinTerminate(hab_);
    }

    void Fill(const std::vector<std::string>& names, SHORT where, bool drawingOff) {
        if (drawingOff) WinEnableWindowUpdate(list_, FALSE);
        // Removes the names of the previous iteration, so every fill starts from an empty list.
        // The removal is inside the timed loop.
        WinSendMsg(list_, LM_DELETEALL, nullptr, nullptr);
        for (const std::string& name : names)
            WinSendMsg(list_, LM_INSERTITEM, MPFROMSHORT(where), const_cast<char*>(name.c_str()));
        // Makes the list visible again after WinEnableWindowUpdate turned its drawing off; without
        // it the idle run below would have no list to paint.
        WinShowWindow(list_, TRUE);
        // Let the view lay out and paint what it now shows.
        platform::win::testing::RunUntilIdle();
    }

private:
    HAB hab_ = NULLHANDLE;
    HMQ hmq_ = NULLHANDLE;
    HWND frame_ = NULLHANDLE;
    HWND list_ = NULLHANDLE;
};

// One window serves all the benchmarks here. It is built at the first call, which BM_ListBoxFill
// makes before its loop, so the set-up is not timed.
ListBoxFill& Fixture() {
    static ListBoxFill fill;
    return fill;
}

void BM_ListBoxFill(benchmark::State& state, SHORT where, bool drawingOff) {
    static const std::vector<std::string> names = RandomNames();
    ListBoxFill& fill = Fixture();
    for (auto _ : state) fill.Fill(names, where, drawingOff);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.size()));
}
// The first and second cases differ only in where the names go, the first and third only in
// whether the list draws while it fills.
BENCHMARK_CAPTURE(BM_ListBoxFill, SortedDrawingOff, LIT_SORTASCENDING, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListBoxFill, EndDrawingOff, LIT_END, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListBoxFill, SortedDrawingOn, LIT_SORTASCENDING, false)->Unit(benchmark::kMillisecond);

}  // namespace
