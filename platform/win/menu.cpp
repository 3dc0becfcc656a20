#include "win/menu.h"

#include <QMenu>
#include <QMenuBar>
#include <QStyleOptionMenuItem>

#include <algorithm>
#include <cstring>

#include "win/controls.h"
#include "win/window.h"

namespace platform::win {
namespace {

// Bounds ParseMenu's recursion. The outermost template is depth 0 and depth 8 is still accepted,
// so nine levels parse and a tenth makes the whole template fail.
constexpr int kMaxMenuDepth = 8;

// A forward cursor over bytes it does not own. The reads rely on pos_ <= size_: past that, the
// unsigned size_ - pos_ would wrap to a huge count and the bounds checks would pass.
class MenuReader {
public:
    MenuReader(const BYTE* data, size_t size) : data_(data), size_(size) {}

    // Low byte first: bytes 34 12 read as 0x1234. On failure neither the value nor the position
    // changes.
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
    // The terminator has to lie within the remaining bytes. It is consumed but kept out of the
    // text: "Open" plus its zero advances the position by 5.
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
    // Unchecked, so n must not exceed Left(). Both callers ensure it: 4 is skipped once cb is
    // known to be at least 10, and a nested size was checked against Left() by the nested call.
    void Skip(size_t n) { pos_ += n; }

private:
    const BYTE* data_;
    size_t size_;
    size_t pos_ = 0;
};

// Reads one template and recurses for its submenus. *used is set only on success, whereas *items
// may already hold some entries when false is returned.
bool ParseMenu(const BYTE* data, size_t size, int depth, std::vector<MenuItem>* items, size_t* used) {
    if (depth > kMaxMenuDepth) return false;
    MenuReader header(data, size);
    ULONG cb;
    USHORT codepage, reserved, count;
    // 10 is the size of the fixed header: 4 bytes of cb and three USHORTs. A smaller cb could not
    // even hold the item count.
    if (!header.Read32(&cb) || cb > size || cb < 10) return false;
    // A second reader limited to cb keeps items from running on into the bytes of the enclosing
    // template, even when `size` would allow it.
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
            // Moves on by the nested template's own cb, so padding after its last item is passed
            // over too.
            reader.Skip(nested);
        }
        items->push_back(std::move(item));
    }
    *used = cb;
    return true;
}

// The items of the menu window being created (its template has already been read).
const std::vector<MenuItem>*& ItemsBeingCreated() {
    // Set by CreateMenuBar just around its WinCreateWindow call and null otherwise. It points at
    // the caller's vector and owns nothing.
    static const std::vector<MenuItem>* items = nullptr;
    return items;
}

// Declared ahead because AddItem and AddItems call each other, once per submenu level.
void AddItems(QWidget* menu, HWND hwndMenu, HWND hwndFrame, const std::vector<MenuItem>& items);

USHORT AttributesOf(const QAction& action) {
    USHORT attribute = 0;
    if (!action.isEnabled()) attribute |= MIA_DISABLED;
    if (action.isChecked()) attribute |= MIA_CHECKED;
    return attribute;
}

// Sets the attribute bits in mask to those of value; the others stay.
void SetAttributes(QAction& action, USHORT mask, USHORT value) {
    if (mask & MIA_DISABLED) action.setEnabled(!(value & MIA_DISABLED));
    if (mask & MIA_CHECKED) {
        // An action reports itself checked only while it is checkable, so that comes first.
        // Clearing the mark leaves the action checkable.
        if (value & MIA_CHECKED) action.setCheckable(true);
        action.setChecked((value & MIA_CHECKED) != 0);
    }
}

// The item of that id among the widget's actions, and among its submenus' when fSubmenus is set;
// *pholder becomes the menu that holds it.
QAction* FindItem(QWidget& menu, USHORT id, bool fSubmenus, QWidget** pholder = nullptr) {
    for (QAction* action : menu.actions()) {
        // Without the isValid test, an action carrying no data would convert to 0 and pass for
        // item 0. With duplicate ids the first in depth-first order wins, and a submenu's own item
        // is compared before its contents.
        if (action->data().isValid() && action->data().toUInt() == id) {
            if (pholder) *pholder = &menu;
            return action;
        }
        if (QMenu* submenu = action->menu(); submenu && fSubmenus)
            if (QAction* found = FindItem(*submenu, id, true, pholder)) return found;
    }
    return nullptr;
}

// The window of each submenu: a menu window of its own (under HWND_OBJECT, since Qt places the
// popup), so that items can be inserted into it and deleted from it.
constexpr char kSubmenuHwndProperty[] = "tarvelo_submenu_hwnd";
// An item's text as the program gave it, "~" and all.
constexpr char kTextProperty[] = "tarvelo_text";

// An item's key text (what follows the tab in its text, "Ctrl+O"), which the menu shows beside
// its name; its accessible name is the name alone, and the key text is its key binding.
constexpr char kKeyTextProperty[] = "tarvelo_keytext";

class Submenu : public QMenu {
public:
    Submenu(const QString& title, QWidget* parent) : QMenu(title, parent) {}

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override {
        QMenu::initStyleOption(option, action);
        QString keys = action->property(kKeyTextProperty).toString();
        if (!keys.isEmpty()) option->text = action->text() + QLatin1Char('\t') + keys;
        // Qt reserves the width of the key sequences' own texts ("PgDown"), which can be narrower
        // than the key texts shown ("Page Down", a recent file's folder).
        option->reservedShortcutWidth = std::max(option->reservedShortcutWidth, KeyTextWidth());
    }

private:
    int KeyTextWidth() const {
        const QFontMetrics metrics = fontMetrics();
        int cx = 0;
        for (const QAction* action : actions())
            cx = std::max(cx, metrics.horizontalAdvance(action->property(kKeyTextProperty).toString()));
        return cx;
    }
};

// The key text as a key sequence, which screen readers read as the item's key binding. It only
// acts while the menu itself has the focus: the program's accelerator table handles the keys.
void SetKeyText(QAction* action, const QString& keys) {
    if (keys.isEmpty()) return;
    action->setProperty(kKeyTextProperty, keys);
    QString portable = keys;
    portable.replace(QStringLiteral("Page Down"), QStringLiteral("PgDown"))
        .replace(QStringLiteral("Page Up"), QStringLiteral("PgUp"));
    action->setShortcut(QKeySequence::fromString(portable, QKeySequence::PortableText));
    action->setShortcutContext(Qt::WidgetShortcut);
}

HWND SubmenuWindow(const QAction& action) {
    QMenu* submenu = action.menu();
    return submenu ? submenu->property(kSubmenuHwndProperty).toUInt() : NULLHANDLE;
}

void CreateSubmenuWindow(QMenu* submenu, HWND hwndFrame) {
    HWND hwnd = WinCreateWindow(HWND_OBJECT, WC_MENU, nullptr, 0, 0, 0, 0, 0, hwndFrame, HWND_TOP, 0, nullptr, nullptr);
    Window* window = FindWindow(hwnd);
    if (!window) return;
    // The link runs both ways: the window finds its popup through `widget`, and the popup finds
    // its window through the property.
    window->widget = submenu;
    submenu->setProperty(kSubmenuHwndProperty, QVariant(static_cast<uint>(hwnd)));
}

// Adds the item to the menu (a QMenuBar or a QMenu) before `before`, or at its end for nullptr.
QAction* AddItem(QWidget* menu, HWND hwndMenu, HWND hwndFrame, const MenuItem& item, QAction* before = nullptr) {
    QString text = MnemonicTextForQt(item.text);
    QString keys = text.section(QLatin1Char('\t'), 1);
    text = text.section(QLatin1Char('\t'), 0, 0);
    if (item.style & MIS_SEPARATOR) {
        QAction* separator = new QAction(menu);
        separator->setSeparator(true);
        separator->setData(QVariant(static_cast<uint>(item.id)));
        menu->insertAction(before, separator);
        return separator;
    }
    QAction* action;
    if (item.style & MIS_SUBMENU) {
        QMenu* submenu = new Submenu(text, menu);
        USHORT id = item.id;
        QObject::connect(submenu, &QMenu::aboutToShow, submenu, [hwndMenu, hwndFrame, id] {
            if (WinIsWindow(NULLHANDLE, hwndFrame))
                WinSendMsg(hwndFrame, WM_INITMENU, MPFROMSHORT(id), MPFROMHWND(hwndMenu));
        });
        AddItems(submenu, hwndMenu, hwndFrame, item.submenu);
        CreateSubmenuWindow(submenu, hwndFrame);
        action = submenu->menuAction();
        menu->insertAction(before, action);
    } else {
        action = new QAction(text, menu);
        SetKeyText(action, keys);
        USHORT id = item.id;
        QObject::connect(action, &QAction::triggered, action, [action, hwndFrame, id](bool checked) {
            // The check mark is the program's to set (MM_SETITEMATTR), not Qt's to toggle.
            if (action->isCheckable()) action->setChecked(!checked);
            if (WinIsWindow(NULLHANDLE, hwndFrame)) PostCommand(hwndFrame, id, CMDSRC_MENU, TRUE);
        });
        menu->insertAction(before, action);
    }
    action->setData(QVariant(static_cast<uint>(item.id)));
    action->setProperty(kTextProperty, QByteArray(item.text.data(), static_cast<qsizetype>(item.text.size())));
    SetAttributes(*action, MIA_DISABLED | MIA_CHECKED, item.attribute);
    return action;
}

void AddItems(QWidget* menu, HWND hwndMenu, HWND hwndFrame, const std::vector<MenuItem>& items) {
    for (const MenuItem& item : items) AddItem(menu, hwndMenu, hwndFrame, item);
}

// The submenu windows of the menu's items, and theirs in turn.
void DestroySubmenuWindows(const QWidget& menu) {
    for (QAction* action : menu.actions()) {
        if (QMenu* submenu = action->menu()) {
            // Innermost windows go first, while the popups that lead to them can still be walked.
            DestroySubmenuWindows(*submenu);
            if (HWND hwnd = SubmenuWindow(*action)) {
                submenu->setProperty(kSubmenuHwndProperty, QVariant());
                // The menu bar owns the popup; the window only names it.
                if (Window* window = FindWindow(hwnd)) window->widget = nullptr;
                // With the widget detached, MenuWndProc hands this window's WM_DESTROY straight to
                // the default procedure and does not walk the popup again.
                WinDestroyWindow(hwnd);
            }
        }
    }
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
        // The shortcut's action goes to the parent because the bar's own action list is its item
        // list: an extra entry there would shift counts and positions. Being a child of the bar,
        // it is still deleted with it.
        parent->addAction(menuKey);
    }
    return bar;
}

// Positions count every item of the menu, separators among them.
MRESULT InsertMenuItem(Window& window, const MENUITEM* pmi, PCSZ pszText) {
    if (!pmi || !window.widget || (pmi->afStyle & MIS_SUBMENU)) return MRFROMLONG(MIT_ERROR);
    QList<QAction*> actions = window.widget->actions();
    // A position equal to the count is valid and appends. With 3 items, 0 to 3 are accepted and 4
    // is an error.
    if (pmi->iPosition != MIT_END && (pmi->iPosition < 0 || pmi->iPosition > actions.size()))
        return MRFROMLONG(MIT_ERROR);
    MenuItem item;
    item.style = pmi->afStyle;
    item.attribute = pmi->afAttribute;
    item.id = pmi->id;
    if (pszText) item.text = pszText;
    QAction* before = pmi->iPosition == MIT_END || pmi->iPosition == actions.size() ? nullptr : actions[pmi->iPosition];
    QAction* action = AddItem(window.widget, window.hwnd, window.owner, item, before);
    return MRFROMLONG(window.widget->actions().indexOf(action));
}

// Works in two stages: messages that need no shared lookup are answered in the first switch, and
// the five item messages break out to one FindItem call. A window without a widget leaves
// everything to the default procedure.
MRESULT MenuWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* window = FindWindow(hwnd);
    if (!window || !window->widget) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    QWidget& menu = *window->widget;
    switch (msg) {
        case WM_DESTROY: DestroySubmenuWindows(menu); return WinDefWindowProc(hwnd, msg, mp1, mp2);
        case MM_INSERTITEM: return InsertMenuItem(*window, static_cast<const MENUITEM*>(mp1), static_cast<PCSZ>(mp2));
        case MM_QUERYITEMCOUNT: return MRFROMLONG(menu.actions().size());
        case MM_ITEMPOSITIONFROMID: {
            // Looks at this menu's direct items only, since a position in a submenu would mean
            // nothing here.
            QAction* action = FindItem(menu, SHORT1FROMMP(mp1), false);
            return MRFROMLONG(action ? menu.actions().indexOf(action) : MIT_NONE);
        }
        case MM_SETITEMATTR:
        case MM_QUERYITEMATTR:
        case MM_QUERYITEM:
        case MM_QUERYITEMTEXT:
        case MM_DELETEITEM: break;
        default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
    QWidget* holder = nullptr;
    QAction* action = FindItem(menu, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1), &holder);
    switch (msg) {
        case MM_DELETEITEM:
            // Submenus stay: their windows live as long as the menu bar.
            if (action && !action->menu()) delete action;
            // Deleting a QAction also takes it off its widget, so the count is already the new
            // one. It counts the menu addressed, even when the item sat in one of its submenus.
            return MRFROMLONG(menu.actions().size());
        case MM_QUERYITEM: {
            auto* pmi = static_cast<MENUITEM*>(mp2);
            if (!action || !pmi) return MRFROMLONG(FALSE);
            // The index is taken in the menu that holds the item, which may be a submenu of the
            // one asked.
            pmi->iPosition = static_cast<SHORT>(holder->actions().indexOf(action));
            // The style is rebuilt from the kind of action; the style bits given at creation are
            // not stored.
            pmi->afStyle = action->isSeparator() ? MIS_SEPARATOR : action->menu() ? MIS_SUBMENU | MIS_TEXT : MIS_TEXT;
            pmi->afAttribute = AttributesOf(*action);
            pmi->id = SHORT1FROMMP(mp1);
            pmi->hwndSubMenu = SubmenuWindow(*action);
            pmi->hItem = 0;
            return MRFROMLONG(TRUE);
        }
        case MM_QUERYITEMATTR: return MRFROMLONG(action ? AttributesOf(*action) & SHORT1FROMMP(mp2) : 0);
        case MM_QUERYITEMTEXT: {
            // mp1's high word is the buffer's size here: the item is looked for in the submenus too.
            QAction* item = FindItem(menu, SHORT1FROMMP(mp1), true);
            auto* pch = static_cast<char*>(mp2);
            const SHORT cchMax = static_cast<SHORT>(SHORT2FROMMP(mp1));
            if (!item || !pch || cchMax <= 0) return MRFROMLONG(0);
            QByteArray text = item->property(kTextProperty).toByteArray();
            // One byte is kept for the terminator. With a 5-byte buffer, "~Open" is cut to "~Ope"
            // and the result is 4.
            const qsizetype cch = std::min<qsizetype>(text.size(), cchMax - 1);
            std::memcpy(pch, text.constData(), static_cast<size_t>(cch));
            pch[cch] = '\0';
            return MRFROMLONG(cch);
        }
        // Only MM_SETITEMATTR gets here: the first switch let five messages through and the other
        // four have cases above. mp2 holds the mask in its low word and the new bits in its high
        // word.
        default:
            if (!action) return MRFROMLONG(FALSE);
            SetAttributes(*action, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
            return MRFROMLONG(TRUE);
    }
}

}  // namespace

bool ParseMenuTemplate(const BYTE* data, size_t size, std::vector<MenuItem>* items) {
    if (!data || !items) return false;
    // Parsed into a local first, so a template that fails halfway leaves the caller's items
    // untouched. Bytes after the outer cb are ignored.
    std::vector<MenuItem> parsed;
    size_t used = 0;
    if (!ParseMenu(data, size, 0, &parsed, &used)) return false;
    *items = std::move(parsed);
    return true;
}

HWND CreateMenuBar(HWND hwndFrame, const std::vector<MenuItem>& items) {
    // The items have to live only for the duration of this call, because AddItem copies what it
    // keeps of them.
    ItemsBeingCreated() = &items;
    HWND hwnd = WinCreateWindow(hwndFrame, WC_MENU, nullptr, WS_VISIBLE, 0, 0, 0, 0, hwndFrame, HWND_TOP, FID_MENU,
                                nullptr, nullptr);
    ItemsBeingCreated() = nullptr;
    return hwnd;
}

void RegisterMenuClass() { RegisterWindowClass(WC_MENU, MenuWndProc, 0, 0, CreateMenuWidget); }

}  // namespace platform::win

using namespace platform::win;

// TRUE in mp1's high word extends the search to submenus, and the MIA_CHECKED mask leaves the
// enabled state alone. The result is FALSE when no item has the id.
BOOL WinCheckMenuItem(HWND hwndMenu, USHORT id, BOOL fCheck) {
    return LONGFROMMR(WinSendMsg(hwndMenu, MM_SETITEMATTR, MPFROM2SHORT(id, TRUE),
                                 MPFROM2SHORT(MIA_CHECKED, fCheck ? MIA_CHECKED : 0))) != 0;
}

// FALSE means either unchecked or not found, as the query returns 0 for both.
BOOL WinIsMenuItemChecked(HWND hwndMenu, USHORT id) {
    return LONGFROMMR(WinSendMsg(hwndMenu, MM_QUERYITEMATTR, MPFROM2SHORT(id, TRUE), MPFROMSHORT(MIA_CHECKED))) != 0;
}
