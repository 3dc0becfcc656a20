// What the list box and the combo box share: the model that shows an item store to Qt, the
// single selection, the LM_* messages, and the window procedure that turns input into the owner's
// notifications. Each control's own file makes its widget and registers its class.
#ifndef TARVELO_PLATFORM_WIN_LIST_CONTROL_H
#define TARVELO_PLATFORM_WIN_LIST_CONTROL_H

#include <QAbstractListModel>
#include <QFont>
#include <QFontMetrics>
#include <QPointer>

#include <array>
#include <optional>
#include <string>

#include "win/item_store.h"
#include "win/window.h"

class QKeyEvent;

namespace platform::win {

// The items as Qt sees them: DisplayText of each byte string. While held, the model tells Qt
// nothing and keeps showing the old row count; Resume resets it once. The widget owns the model,
// so a view never outlives what it shows.
class ItemModel final : public QAbstractListModel {
public:
    explicit ItemModel(QObject* parent) : QAbstractListModel(parent) {}

    const ItemStore& Items() const { return items_; }
    void Insert(size_t index, std::string item);
    void Erase(size_t index);
    void Clear();
    void Hold() { held_ = true; }
    bool Held() const { return held_; }
    void Resume();
    // For a horizontal scroll bar: every row's size hint is as wide as the widest item in the
    // font of `view`, so that a view of uniform rows scrolls to the end of every item.
    void SizeRowsToWidestIn(QWidget* view) { widthView_ = view; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    // The metrics of widthView_'s font; a new font forgets what was measured in the old one.
    QFontMetrics Metrics() const;
    // The sum of the characters' advances, ASCII ones from a cache: close to the laid-out width
    // and fast enough to run over every item.
    int ApproximateWidth(const QFontMetrics& metrics, const std::string& item) const;
    // The widest item so far with `item` added: measured exactly when it may be the new widest.
    int WidestWith(const QFontMetrics& metrics, int widest, const std::string& item) const;

    ItemStore items_;
    int shownRows_ = 0;
    bool held_ = false;
    QPointer<QWidget> widthView_;
    mutable std::optional<int> widest_;  // unknown after an erase, while held and after a font change
    mutable QFont widthFont_;
    mutable std::array<int, 128> asciiAdvances_{};  // 0: not measured yet
};

// The control data of a list box or combo box. The selection is kept here and the widget follows
// it; user input reports back through UserSelected and UserConfirmed.
class ListControl : public ControlData {
public:
    ListControl(ItemModel* model, USHORT selectCode, USHORT enterCode)
        : model_(model), selectCode_(selectCode), enterCode_(enterCode) {}

    LONG Selection() const { return selected_; }
    // The user selected `row` (LIT_NONE: nothing) or confirmed the selection in the widget. The
    // owner hears of it through a message the control posts to itself.
    void UserSelected(HWND hwnd, LONG row);
    void UserConfirmed(HWND hwnd);

    // The LM_* messages, the posted notifications and Enter; nullopt for everything else.
    std::optional<MRESULT> Handle(Window& window, ULONG msg, MPARAM mp1, MPARAM mp2);
    void DrawingResumed() override;

protected:
    // Makes the widget show Selection(); called only while the model is not held.
    virtual void ShowSelection() = 0;

private:
    MRESULT InsertItem(Window& window, LONG where, PCSZ text);
    void DeleteItem(Window& window, LONG index);
    void DeleteAll(Window& window);
    BOOL SelectItem(LONG index, bool select);
    // Before a change: hold the model while the window's drawing is off.
    void BeginChange(const Window& window);
    void EndChange();

    QPointer<ItemModel> model_;
    USHORT selectCode_;
    USHORT enterCode_;
    LONG selected_ = LIT_NONE;
    // True while the control changes its model or widget itself: what the widget reports then is
    // not the user's doing.
    bool busy_ = false;
};

// The window procedure of both classes.
MRESULT ListControlWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// The list control of the window that `widget` belongs to, or nullptr.
ListControl* ListControlOf(const QWidget* widget);
// A key the control has no use for goes to its own procedure as WM_CHAR (posted, as input is);
// Enter becomes the confirmation there and the rest travels on to the owner.
void PostKeyAsChar(const QWidget* widget, const QKeyEvent& event);

void RegisterListBoxClass();
void RegisterComboBoxClass();

}  // namespace platform::win

#endif
