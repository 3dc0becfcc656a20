// Accelerator tables: the RT_ACCELTABLE resource of a frame read from bytes, each entry a Qt
// shortcut of the frame's window that posts the entry's command to the frame.
#include "win/accel.h"

#include <QAction>
#include <QKeySequence>

#include "bsedos.h"
#include "dos/resource_table.h"
#include "win/window.h"

namespace platform::win {
namespace {

// Turns a packed table of 16-bit words, low byte first, into live shortcuts on a frame's widget.
// AddAccelTable fetches the resource, ParseAccelTable copies its bytes into entries, and
// KeySequenceOf maps each entry to a Qt key with modifiers, where an empty sequence means the
// entry is skipped. Each action keeps just the frame handle, a message and a command, so nothing
// refers to the resource after parsing.
USHORT Word(const BYTE* pb) { return static_cast<USHORT>(pb[0] | (pb[1] << 8)); }

// The Qt key of a virtual key, or 0 for one that has none.
int QtKeyOfVirtualKey(USHORT vk) {
    // Relies on both ranges being consecutive: VK_F5 is 0x24, 4 past VK_F1, which gives Qt::Key_F1
    // + 4, Qt::Key_F5.
    if (vk >= VK_F1 && vk <= VK_F12) return Qt::Key_F1 + (vk - VK_F1);
    switch (vk) {
        case VK_BACKSPACE: return Qt::Key_Backspace;
        case VK_TAB: return Qt::Key_Tab;
        case VK_NEWLINE: return Qt::Key_Return;
        case VK_ENTER: return Qt::Key_Enter;
        case VK_ESC: return Qt::Key_Escape;
        case VK_SPACE: return Qt::Key_Space;
        case VK_PAGEUP: return Qt::Key_PageUp;
        case VK_PAGEDOWN: return Qt::Key_PageDown;
        case VK_END: return Qt::Key_End;
        case VK_HOME: return Qt::Key_Home;
        case VK_LEFT: return Qt::Key_Left;
        case VK_UP: return Qt::Key_Up;
        case VK_RIGHT: return Qt::Key_Right;
        case VK_DOWN: return Qt::Key_Down;
        case VK_INSERT: return Qt::Key_Insert;
        case VK_DELETE: return Qt::Key_Delete;
    }
    return 0;
}

// Qt names printable ASCII keys by their upper-case character.
int QtKeyOfCharacter(USHORT ch) {
    if (ch < 0x20 || ch > 0x7E) return 0;
    // 's' and 'S' give the same key, so Shift is required only when the entry has AF_SHIFT.
    return (ch >= 'a' && ch <= 'z') ? ch - 'a' + 'A' : ch;
}

QKeySequence KeySequenceOf(const AccelEntry& entry) {
    // AF_VIRTUALKEY wins when both flags are set; with neither, the key is 0 and the sequence
    // empty.
    int key = (entry.fs & AF_VIRTUALKEY) ? QtKeyOfVirtualKey(entry.key)
              : (entry.fs & AF_CHAR)     ? QtKeyOfCharacter(entry.key)
                                         : 0;
    if (!key) return {};
    Qt::KeyboardModifiers modifiers;
    if (entry.fs & AF_SHIFT) modifiers |= Qt::ShiftModifier;
    if (entry.fs & AF_CONTROL) modifiers |= Qt::ControlModifier;
    if (entry.fs & AF_ALT) modifiers |= Qt::AltModifier;
    return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key)));
}

}  // namespace

bool ParseAccelTable(const BYTE* data, size_t size, std::vector<AccelEntry>* entries) {
    if (!data || size < 4) return false;
    size_t count = Word(data);
    // Dividing avoids an overflowing product, and the size check above keeps size - 4 from
    // wrapping. With 16 bytes, (16 - 4) / 6 allows 2 entries; surplus bytes are accepted.
    if (count > (size - 4) / 6) return false;
    entries->clear();
    for (size_t i = 0; i < count; ++i) {
        const BYTE* pb = data + 4 + 6 * i;
        entries->push_back(AccelEntry{Word(pb), Word(pb + 2), Word(pb + 4)});
    }
    return true;
}

bool AddAccelTable(HWND hwndFrame, HMODULE hmod, ULONG id) {
    size_t size = 0;
    PVOID pb = nullptr;
    if (!dos::QueryResourceSize(RT_ACCELTABLE, id, &size)) return false;
    if (DosGetResource(hmod, RT_ACCELTABLE, id, &pb) != NO_ERROR) return false;
    std::vector<AccelEntry> entries;
    bool parsed = ParseAccelTable(static_cast<const BYTE*>(pb), size, &entries);
    // The entries are copies, so the resource can be freed here, before the checks that may return
    // early.
    DosFreeResource(pb);
    Window* frame = FindWindow(hwndFrame);
    if (!parsed || !frame || !frame->widget) return false;
    for (const AccelEntry& entry : entries) {
        QKeySequence keys = KeySequenceOf(entry);
        if (keys.isEmpty()) continue;
        // The widget is the action's parent and deletes it along with itself.
        auto* action = new QAction(frame->widget);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        // AF_SYSCOMMAND takes precedence over AF_HELP when an entry has both.
        ULONG msg = (entry.fs & AF_SYSCOMMAND) ? WM_SYSCOMMAND : (entry.fs & AF_HELP) ? WM_HELP : WM_COMMAND;
        USHORT cmd = entry.cmd;
        QObject::connect(action, &QAction::triggered, action, [hwndFrame, msg, cmd] {
            WinPostMsg(hwndFrame, msg, MPFROMSHORT(cmd), MPFROM2SHORT(CMDSRC_ACCELERATOR, FALSE));
        });
        frame->widget->addAction(action);
    }
    return true;
}

}  // namespace platform::win
