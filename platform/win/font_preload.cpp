#include "win/font_preload.h"

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QStringList>

#include <thread>

namespace platform::win {
namespace {

// Joined at exit too, for a program that ends without WinTerminate.
struct JoinedThread {
    std::thread thread;
    ~JoinedThread() {
        if (thread.joinable()) thread.join();
    }
};

std::thread& PreloadThread() {
    static JoinedThread preload;
    return preload.thread;
}

}  // namespace

void StartFontPreload() {
    if (PreloadThread().joinable()) return;
    PreloadThread() = std::thread([] { FcInit(); });
}

void ContinueFontPreloadWithApplication() {
    if (!PreloadThread().joinable()) return;
    PreloadThread().join();
    // QFontDatabase is thread-safe: a font lookup on the main thread meanwhile waits for it.
    PreloadThread() = std::thread([] { QFontDatabase::families(); });
}

void FinishFontPreload() {
    if (PreloadThread().joinable()) PreloadThread().join();
}

}  // namespace platform::win
