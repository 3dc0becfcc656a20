#include "win/preload.h"

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QImageReader>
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

void StartPreload() {
    if (PreloadThread().joinable()) return;
    PreloadThread() = std::thread([] { FcInit(); });
}

void ContinuePreloadWithApplication() {
    if (!PreloadThread().joinable()) return;
    PreloadThread().join();
    // Both are thread-safe: the main thread waits for the plugin loader or the font database
    // where it needs one meanwhile.
    PreloadThread() = std::thread([] {
        QImageReader::supportedImageFormats();
        QFontDatabase::families();
    });
}

void FinishPreload() {
    if (PreloadThread().joinable()) PreloadThread().join();
}

}  // namespace platform::win
