// Screen readers, through Qt's accessibility: what the window system's own widgets are (frames and
// dialogs, static texts, windows of program classes with the items they describe through
// WM_QUERYACCITEM) and WinAccItemsChanged. Buttons, lists and menus are Qt's own widgets, which
// Qt describes itself.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <map>
#include <vector>

#include "win/controls.h"
#include "win/system.h"

namespace platform::win {
namespace {

// What the window of `widget` says of its item `index` (ACCITEM_WINDOW for itself).
bool QueryItem(const QWidget* widget, LONG index, ACCITEM* item) {
    // The query is sent, not posted, so the window procedure runs before this returns and its
    // nonzero result means that `item` was filled in. A window being destroyed is not asked, and
    // neither is one whose main widget is not `widget`. `item` starts out zeroed, so fields the
    // window leaves alone read as 0.
    HWND hwnd = WindowFromWidget(widget);
    Window* window = FindWindow(hwnd);
    if (!window || window->widget != widget || window->destroying) return false;
    *item = ACCITEM{};
    bool answered = WinSendMsg(hwnd, WM_QUERYACCITEM, MPFROMLONG(index), item) != nullptr;
    // A name that fills the whole buffer is cut here, so that it can be read as a zero-terminated
    // string.
    item->szName[CCHACCNAMEMAX - 1] = '\0';
    return answered;
}

// One item of a window, known only by its position. It stores no name, rectangle or selection:
// each call asks the window again. After the items change, the same interface therefore describes
// whatever now stands at its index, and it is invalid when the window no longer answers for that
// index.
class ItemAccessible : public QAccessibleInterface {
public:
    ItemAccessible(QWidget* widget, int index) : widget_(widget), index_(index) {}

    bool isValid() const override {
        ACCITEM item;
        return widget_ && QueryItem(widget_, index_, &item);
    }
    // An item has no QObject of its own. Events about it are told apart by its registered id;
    // returning the widget here would make them events of the whole window.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return widget_ ? widget_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(widget_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        ACCITEM item;
        if (t != QAccessible::Name || !widget_ || !QueryItem(widget_, index_, &item)) return QString();
        return DisplayText(item.szName);
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        ACCITEM item;
        const Window* window = FindWindow(WindowFromWidget(widget_));
        if (!window || !QueryItem(widget_, index_, &item)) return QRect();
        // The window gives the rectangle in its own coordinates, while Qt expects screen
        // coordinates. Only the corner needs mapping, the size stays as it is.
        QRect local = RectToQt(*window, item.rcl);
        return QRect(widget_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State state;
        ACCITEM item;
        if (!widget_ || !QueryItem(widget_, index_, &item)) {
            state.invalid = true;
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        state.selected = item.fSelected != FALSE;
        // The window reports no separate focus item: the selected item counts as focused as long
        // as the widget has the keyboard focus.
        state.focused = state.selected && widget_->hasFocus();
        return state;
    }
    int Index() const { return index_; }

private:
    // Becomes null when the widget is destroyed, which the null checks above rely on.
    QPointer<QWidget> widget_;
    int index_;
};

// The item interfaces of each window, made as a reader asks for them and kept (Qt owns them once
// registered) until the widget goes.
std::map<const QWidget*, std::vector<QAccessible::Id>>& Items() {
    static std::map<const QWidget*, std::vector<QAccessible::Id>> items;
    return items;
}

// Returns the interface of item `index`, which must not be negative. The position in the vector is
// the item's index, so gaps are filled: asking for item 2 of a new widget registers 0, 1 and 2.
// The vector does not shrink when the window has fewer items later.
QAccessibleInterface* ItemInterface(QWidget* widget, int index) {
    auto [it, added] = Items().try_emplace(widget);
    // Connected only when the entry is new, so each widget has one handler. The entry has to go
    // with the widget, since a later widget could get the same address and would inherit the old
    // interfaces.
    if (added)
        QObject::connect(widget, &QObject::destroyed, [widget] {
            auto found = Items().find(widget);
            if (found == Items().end()) return;
            for (QAccessible::Id id : found->second) QAccessible::deleteAccessibleInterface(id);
            Items().erase(found);
        });
    std::vector<QAccessible::Id>& ids = it->second;
    while (ids.size() <= static_cast<size_t>(index))
        ids.push_back(
            QAccessible::registerAccessibleInterface(new ItemAccessible(widget, static_cast<int>(ids.size()))));
    return QAccessible::accessibleInterface(ids[static_cast<size_t>(index)]);
}

// Frames, dialogs and the windows of program classes.
class WindowAccessible : public QAccessibleWidget {
public:
    explicit WindowAccessible(QWidget* widget) : QAccessibleWidget(widget) {}

    QAccessible::Role role() const override {
        if (widget()->isWindow())
            return widget()->windowType() == Qt::Dialog ? QAccessible::Dialog : QAccessible::Window;
        ACCITEM item;
        // A child window that answers for ACCITEM_WINDOW is presented as a list, even if it has no
        // items at the moment.
        return QueryItem(widget(), ACCITEM_WINDOW, &item) ? QAccessible::List : QAccessible::Client;
    }
    QString text(QAccessible::Text t) const override {
        ACCITEM item;
        if (t != QAccessible::Name) return QAccessibleWidget::text(t);
        // A frame's whole text, also where the title bar shows it shortened.
        if (const Window* window = FindWindow(WindowFromWidget(widget())); window && widget()->isWindow())
            return DisplayText(window->text);
        if (QueryItem(widget(), ACCITEM_WINDOW, &item)) return DisplayText(item.szName);
        return QAccessibleWidget::text(t);
    }
    // The items first, then the child windows (a status line).
    int childCount() const override { return ItemCount() + QAccessibleWidget::childCount(); }
    // Items take the first indexes and child windows follow. With 3 items and a status line,
    // childCount() is 4 and child(3) becomes the base class's child(0); indexOfChild() adds the 3
    // back.
    QAccessibleInterface* child(int index) const override {
        int items = ItemCount();
        if (index >= 0 && index < items) return ItemInterface(widget(), index);
        return QAccessibleWidget::child(index - items);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Comparing pointers works because Qt keeps one interface per widget, so parent() of an
        // own item yields this object. An item past the present count is no longer a child and
        // gives -1.
        if (auto* item = dynamic_cast<const ItemAccessible*>(child))
            return item->parent() == this && item->Index() < ItemCount() ? item->Index() : -1;
        int index = QAccessibleWidget::indexOfChild(child);
        return index < 0 ? -1 : ItemCount() + index;
    }
    QAccessibleInterface* focusChild() const override {
        if (widget()->hasFocus())
            if (int selected = SelectedItem(); selected >= 0) return ItemInterface(widget(), selected);
        return QAccessibleWidget::focusChild();
    }
    // `x` and `y` are screen coordinates, as is the rect() of an item. Items are tried before
    // child windows.
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < ItemCount(); i++)
            if (QAccessibleInterface* item = ItemInterface(widget(), i); item->rect().contains(x, y)) return item;
        return QAccessibleWidget::childAt(x, y);
    }

    // Top-level windows have no items, and a negative count from the window is taken as 0. Each
    // call sends WM_QUERYACCITEM again, so the number is always the current one.
    int ItemCount() const {
        ACCITEM item;
        if (widget()->isWindow() || !QueryItem(widget(), ACCITEM_WINDOW, &item)) return 0;
        return std::max<LONG>(0, item.cItems);
    }
    // Index of the first selected item, or -1 when none is selected.
    int SelectedItem() const {
        ACCITEM item;
        for (int i = 0; i < ItemCount(); i++)
            if (QueryItem(widget(), i, &item) && item.fSelected) return i;
        return -1;
    }
};

// Static texts are labels with their text; group boxes are groupings named by their title.
class StaticAccessible : public QAccessibleWidget {
public:
    explicit StaticAccessible(QWidget* widget) : QAccessibleWidget(widget) {}

    QAccessible::Role role() const override {
        const Window* window = FindWindow(WindowFromWidget(widget()));
        // The kind is a value within the masked bits, not a flag, hence the comparison after
        // masking.
        return window && (window->style & kStaticKindMask) == SS_GROUPBOX ? QAccessible::Grouping
                                                                          : QAccessible::StaticText;
    }
    QString text(QAccessible::Text t) const override {
        const Window* window = FindWindow(WindowFromWidget(widget()));
        if (t != QAccessible::Name || !window) return QAccessibleWidget::text(t);
        return MnemonicTextForQt(window->text).remove(QLatin1Char('&'));
    }
};

// Qt calls this with a class name, which is ignored: the window behind the widget decides. A null
// result leaves the object to Qt's own interfaces, as for classes that bring their own Qt widget.
QAccessibleInterface* CreateAccessible(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    const Window* window = widget ? FindWindow(WindowFromWidget(widget)) : nullptr;
    if (!window || window->widget != widget) return nullptr;
    if (window->wndClass == FindWindowClass(WC_STATIC)) return new StaticAccessible(widget);
    if (window->wndClass == FindWindowClass(WC_FRAME) || !window->wndClass->createWidget)
        return new WindowAccessible(widget);
    return nullptr;
}

}  // namespace

// Must run before a widget's interface is first asked for, because Qt keeps the interface it made
// then.
void InstallAccessibility() { QAccessible::installFactory(CreateAccessible); }

void AccessibleNameChanged(const Window& window) {
    if (!window.widget || !QAccessible::isActive()) return;
    QAccessibleEvent event(window.widget, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

}  // namespace platform::win

using namespace platform::win;

// FALSE only when there is no such window or it has no widget. Without an active screen reader, or
// for a window that WindowAccessible does not describe, there is nothing to announce and the call
// still succeeds.
BOOL WinAccItemsChanged(HWND hwnd) {
    Window* window = FindWindow(hwnd);
    if (!window || !window->widget) return FALSE;
    if (!QAccessible::isActive()) return TRUE;
    QWidget* widget = window->widget;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    auto* list = dynamic_cast<WindowAccessible*>(iface);
    if (!list) return TRUE;
    // The reorder goes first, so that a reader drops its old idea of the children before it hears
    // of the selected item.
    QAccessibleEvent reorder(widget, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&reorder);
    int selected = list->SelectedItem();
    if (selected < 0) return TRUE;
    QAccessibleInterface* item = ItemInterface(widget, selected);
    // Marks which state changed, not its new value; a reader gets the value from the item's
    // state().
    QAccessible::State changed;
    changed.selected = true;
    QAccessibleStateChangeEvent state(item, changed);
    QAccessible::updateAccessibility(&state);
    if (widget->hasFocus()) {
        QAccessibleEvent focus(item, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
    return TRUE;
}
