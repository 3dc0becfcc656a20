// Loading ahead, on threads, what the first frame waits for while the program makes it: the frame
// is sized in dialog units, which need the system font's metrics (Qt's font database, which
// loads fontconfig), and its menu bar reads Qt's own icons, which loads the image format plugins.
#pragma once

namespace platform::win {

// Right after the QApplication is made. Both loads are thread-safe: Qt's calls on the main
// thread wait where they need either.
void StartPreload();

// Waits for the threads, if they run.
void FinishPreload();

}  // namespace platform::win
