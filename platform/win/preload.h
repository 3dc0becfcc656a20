// Loading ahead, on a thread, what the first window waits for: it sizes itself in dialog units,
// which need the system font's metrics (fontconfig and Qt's font database), and its menu bar
// reads Qt's own icons, which loads the image format plugins.
#pragma once

namespace platform::win {

// Before the QApplication is made: fontconfig reads its configuration and font caches on a
// thread of its own while Qt connects to the display.
void StartPreload();

// Right after it is made: waits for fontconfig, then, on that thread, loads the image format
// plugins and fills Qt's font database while the program makes its first windows. Qt's calls on
// the main thread wait where they need either.
void ContinuePreloadWithApplication();

// Before the QApplication goes: waits for the thread, if one runs.
void FinishPreload();

}  // namespace platform::win
