/*
 * Starts two throwaway Qt queries on threads, so that Qt has loaded their data, and joins them on
 * request or at exit.
 */
#include "win/preload.h"

#include <QFontDatabase>
#include <QImageReader>
#include <QStringList>

#include <thread>

namespace platform::win {
namespace {

// Joined at exit too, for a program that ends without WinTerminate.
struct JoinedThreads {
    std::thread fonts, plugins;
    void Join() {
        for (std::thread* thread : {&fonts, &plugins})
            if (thread->joinable()) thread->join();
    }
    ~JoinedThreads() { Join(); }
};

JoinedThreads& Preload() {
    static JoinedThreads threads;
    return threads;
}

}  // namespace

void StartPreload() {
    // Assigning to a thread that is still joinable calls std::terminate, so a second start before
    // the join does nothing.
    if (Preload().fonts.joinable()) return;
    Preload().fonts = std::thread([] { QFontDatabase::families(); });
    Preload().plugins = std::thread([] { QImageReader::supportedImageFormats(); });
}

void FinishPreload() { Preload().Join(); }

}  // namespace platform::win
