// What a run of many files tells a person on stderr: a progress bar while it runs (only on a
// terminal) and a closing summary.
#ifndef TARVELO_TOOLS_EXPORT_PROGRESS_H
#define TARVELO_TOOLS_EXPORT_PROGRESS_H

#include <chrono>
#include <cstddef>
#include <string>

class Progress {
public:
    // fBar: draw the bar; fSummary: print the summary at Finish.
    Progress(size_t cFiles, bool fBar, bool fSummary);

    // Redraws the bar, at most ten times a second unless fNow.
    void Update(size_t cDone, bool fNow = false);
    // A message line on stderr, with the bar moved out of its way.
    void Message(const std::string& line);
    // Takes the bar off the terminal until the next Update, for output to the same terminal.
    void Hide();
    // The summary: files, images shown, elements skipped, files failed and seconds.
    void Finish(size_t cImages, size_t cSkipped, size_t cFailed);

private:
    size_t cFiles_;
    size_t cDone_ = 0;
    bool fBar_;
    bool fSummary_;
    bool fDrawn_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDrawn_;
};

#endif
