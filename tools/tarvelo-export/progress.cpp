/*
 * Draws one status line on stderr and redraws it in place, with fDrawn_ telling whether it is on
 * the terminal now. Whatever else is written there first calls Hide. There is no lock, so one
 * thread must make all the calls.
 */
#include "progress.h"

#include <cstdio>

#include "common/text_escape.h"

namespace {

constexpr int kBarWidth = 30;

// Rounds to whole seconds: 75.4 gives "1:15".
std::string Duration(double seconds) {
    const long s = static_cast<long>(seconds + 0.5);
    char sz[32];
    std::snprintf(sz, sizeof sz, "%ld:%02ld", s / 60, s % 60);
    return sz;
}

}  // namespace

Progress::Progress(size_t cFiles, bool fBar, bool fSummary)
    : cFiles_(cFiles), fBar_(fBar), fSummary_(fSummary), start_(std::chrono::steady_clock::now()) {}

void Progress::Update(size_t cDone, bool fNow) {
    cDone_ = cDone;
    if (!fBar_) return;
    const auto now = std::chrono::steady_clock::now();
    // After Hide the bar is redrawn without waiting for the interval.
    if (!fNow && fDrawn_ && now - lastDrawn_ < std::chrono::milliseconds(100)) return;
    lastDrawn_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const double rate = seconds > 0 ? cDone / seconds : 0;
    // Rounded down, so 7 of 20 files fill 10 of 30 places and the bar is full only at the end.
    const int filled = cFiles_ ? static_cast<int>(kBarWidth * cDone / cFiles_) : kBarWidth;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.resize(kBarWidth, '-');
    // cDone must not exceed cFiles_, as the difference is unsigned. With 20 of 50 files done in 4
    // s, the rate is 5 and "0:06 left" is shown.
    const std::string left = rate > 0 ? Duration((cFiles_ - cDone) / rate) + " left" : "";
    std::fprintf(stderr, "\r[%s] %zu/%zu files  %.0f files/s  %s\x1b[K", bar.c_str(), cDone, cFiles_, rate,
                 left.c_str());
    std::fflush(stderr);
    fDrawn_ = true;
}

void Progress::Hide() {
    if (!fDrawn_) return;
    std::fputs("\r\x1b[K", stderr);
    fDrawn_ = false;
}

void Progress::Message(const std::string& line) {
    Hide();
    std::fprintf(stderr, "tarvelo-export: %s\n", EscapeControlBytes(line).c_str());
    Update(cDone_, true);
}

void Progress::Finish(size_t cImages, size_t cSkipped, size_t cFailed) {
    Hide();
    if (!fSummary_) return;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    std::fprintf(stderr, "tarvelo-export: %zu %s, %zu %s, %zu skipped, %zu failed, %.2f s\n", cFiles_,
                 cFiles_ == 1 ? "file" : "files", cImages, cImages == 1 ? "image" : "images", cSkipped, cFailed,
                 seconds);
}
