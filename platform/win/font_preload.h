// Loading the fonts ahead: the first window sizes itself in dialog units, which need the system
// font's metrics, and without help it waits for fontconfig and Qt's font database to load.
#pragma once

namespace platform::win {

// Before the QApplication is made: fontconfig reads its configuration and font caches on a
// thread of its own while Qt connects to the display.
void StartFontPreload();

// Right after it is made: waits for fontconfig, then fills Qt's font database on that thread while
// the program makes its first windows. Qt's font calls wait for it where they need the database.
void ContinueFontPreloadWithApplication();

// Before the QApplication goes: waits for the thread, if one runs.
void FinishFontPreload();

}  // namespace platform::win
