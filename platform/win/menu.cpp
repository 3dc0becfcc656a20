#include "win/menu.h"

#include <QMenu>
#include <QMenuBar>

#include <cstring>

#include "win/controls.h"
#include "win/window.h"

namespace platform::win {
namespace {

constexpr int kMaxMenuDepth = 8;

class MenuReader {
public:
    MenuReader(const BYTE* data, size_t size) : data_(data), size_(size) {}

    bool Read16(USHORT* value) {
        if (size_ - pos_ < 2) return false;
        *value = static_cast<USHORT>(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return true;
    }
    bool Read32(ULONG* value) {
        USHORT low, high;
        if (!Read16(&low) || !Read16(&high)) return false;
        *value = low | (static_cast<ULONG>(high) << 16);
        return true;
    }
    bool ReadString(std::string* text) {
        const void* end = std::memchr(data_ + pos_, 0, size_ - pos_);
        if (!end) return false;
        size_t length = static_cast<const BYTE*>(end) - (data_ + pos_);
        text->assign(reinterpret_cast<const char*>(data_ + pos_), length);
        pos_ += length + 1;
        return true;
    }
    const BYTE* Here() const { return data_ + pos_; }
    size_t Left() const { return size_ - pos_; }
    void Skip(size_t n) { pos_ += n; }

private:
    const BYTE* data_;
    size_t size_;
    size_t pos_ = 0;
};

bool ParseMenu(const BYTE* data, size_t size, int depth, std::vector<MenuItem>* items, size_t* used) {
    if (depth > kMaxMenuDepth) return false;
    MenuReader header(data, size);
    ULONG cb;
    USHORT codepage, reserved, count;
    if (!header.Read32(&cb) || cb > size || cb < 10) return false;
    MenuReader reader(data, cb);
    reader.Skip(4);
    if (!reader.Read16(&codepage) || !reader.Read16(&reserved) || !reader.Read16(&count)) return false;
    for (USHORT i = 0; i < count; ++i) {
        MenuItem item;
        if (!reader.Read16(&item.style) || !reader.Read16(&item.attribute) || !reader.Read16(&item.id)) return false;
        if ((item.style & MIS_TEXT) && !reader.ReadString(&item.text)) return false;
        if (item.style & MIS_SUBMENU) {
            size_t nested = 0;
            if (!ParseMenu(reader.Here(), reader.Left(), depth + 1, &item.submenu, &nested)) return false;
            reader.Skip(nested);
        }
        items->push_back(std::move(item));
    }
    *used = cb;
    return true;
}

// The items of the menu window being created (its template has already been read).
const std::vector<MenuItem>*& ItemsBeingCreated() {
    static const std::vector<MenuItem>* items = nullptr;
    return items;
}

void AddItems(QWidget* menu, HWND hwndMenu, HWND hwndFrame, const std::vector<MenuItem>& items);

QAction* AddItem(QWidget* menu, HWND hwndMenu, HWND hwndFrame, const MenuItem& item) {
    QString text = MnemonicTextForQt(item.text);
    if (item.style & MIS_SEPARATOR) {
        QAction* separator = new QAction(menu);
        separator->setSeparator(true);
        menu->addAction(separator);
        return separator;
    }
    QAction* action;
    if (item.style & MIS_SUBMENU) {
        QMenu* submenu = new QMenu(text, menu);
        USHORT id = item.id;
        QObject::connect(submenu, &QMenu::aboutToShow, submenu, [hwndMenu, hwndFrame, id] {
            if (WinIsWindow(NULLHANDLE, hwndFrame))
                WinSendMsg(hwndFrame, WM_INITMENU, MPFROMSHORT(id), MPFROMHWND(hwndMenu));
        });
        AddItems(submenu, hwndMenu, hwndFrame, item.submenu);
        action = submenu->menuAction();
        menu->addAction(action);
    } else {
        action = new QAction(text, menu);
        USHORT id = item.id;
        QObject::connect(action, &QAction::triggered, action, [hwndFrame, id] {
            if (WinIsWindow(NULLHANDLE, hwndFrame)) PostCommand(hwndFrame, id, CMDSRC_MENU, TRUE);
        });
        menu->addAction(action);
    }
    action->setEnabled(!(item.attribute & MIA_DISABLED));
    if (item.attribute & MIA_CHECKED) {
        action->setCheckable(true);
        action->setChecked(true);
    }
    return action;
}

void AddItems(QWidget* menu, HWND hwndMenu, HWND hwndFrame, const std::vector<MenuItem>& items) {
    for (const MenuItem& item : items) AddItem(menu, hwndMenu, hwndFrame, item);
}

QWidget* CreateMenuWidget(Window& window, QWidget* parent, PVOID) {
    auto* bar = new QMenuBar(parent);
    if (const std::vector<MenuItem>* items = ItemsBeingCreated()) AddItems(bar, window.hwnd, window.owner, *items);
    if (parent) {
        // F10 opens the action bar from the keyboard, as on the home system.
        QAction* menuKey = new QAction(bar);
        menuKey->setShortcut(Qt::Key_F10);
        menuKey->setShortcutContext(Qt::WindowShortcut);
        QObject::connect(menuKey, &QAction::triggered, bar, [bar] {
            if (!bar->actions().isEmpty()) bar->setActiveAction(bar->actions().first());
        });
        parent->addAction(menuKey);
    }
    return bar;
}

MRESULT MenuWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

bool ParseMenuTemplate(const BYTE* data, size_t size, std::vector<MenuItem>* items) {
    if (!data || !items) return false;
    std::vector<MenuItem> parsed;
    size_t used = 0;
    if (!ParseMenu(data, size, 0, &parsed, &used)) return false;
    *items = std::move(parsed);
    return true;
}

HWND CreateMenuBar(HWND hwndFrame, const std::vector<MenuItem>& items) {
    ItemsBeingCreated() = &items;
    HWND hwnd = WinCreateWindow(hwndFrame, WC_MENU, nullptr, WS_VISIBLE, 0, 0, 0, 0, hwndFrame, HWND_TOP, FID_MENU,
                                nullptr, nullptr);
    ItemsBeingCreated() = nullptr;
    return hwnd;
}

void RegisterMenuClass() { RegisterWindowClass(WC_MENU, MenuWndProc, 0, 0, CreateMenuWidget); }

}  // namespace platform::win
