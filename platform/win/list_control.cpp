/*
 * Serves the LM_* messages of a list window while keeping the byte-string store, the single
 * selection and the Qt view in step. ListControlWndProc passes a message to ListControl::Handle,
 * which brackets each change of the items with BeginChange and EndChange so that ItemModel either
 * announces rows to Qt or, while the window's drawing is off, only collects them. DrawingResumed
 * then shows the collected state in one model reset. User input runs the other way: the widget
 * calls UserSelected or UserConfirmed, which post kMsgNotifyOwner to the same window, and Handle
 * turns that into NotifyOwner.
 */
#include "win/list_control.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QSize>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cstring>

namespace platform::win {
namespace {

// Posted by a list control to itself, mp1 = a notification code, when user input selected or
// confirmed an item: the owner hears of it from the program's own loop, not from inside a Qt
// event handler, and may refill the list at once. The number follows the LM_* range.
constexpr ULONG kMsgNotifyOwner = LM_DELETEALL + 1;

// Qt counts rows in int.
constexpr size_t kMaxItems = INT_MAX;

// Index arguments travel in 16 bits: the top three values are LIT_END/LIT_NONE/LIT_FIRST (-1),
// LIT_SORTASCENDING (-2) and LIT_SORTDESCENDING (-3); every other value is an index.
LONG IndexFrom(MPARAM mp) {
    // Only the top three values go through SHORT: 0xFFFE becomes -2, while 0x8000 stays 32768
    // instead of turning negative.
    USHORT value = SHORT1FROMMP(mp);
    return value >= 0xFFFD ? static_cast<SHORT>(value) : static_cast<LONG>(value);
}

// The virtual key in mp2 counts only when KC_VIRTUALKEY is set; both the main Enter key and the
// one on the keypad match.
bool IsEnterKey(MPARAM mp1, MPARAM mp2) {
    USHORT vk = SHORT2FROMMP(mp2);
    return (SHORT1FROMMP(mp1) & KC_VIRTUALKEY) && (vk == VK_NEWLINE || vk == VK_ENTER);
}

}  // namespace

// ---- ItemModel ----------------------------------------------------------------------------------

void ItemModel::Insert(size_t index, std::string item) {
    // The row fits an int because InsertItem refuses to grow the store past INT_MAX items.
    int row = static_cast<int>(index);
    if (held_) {
        items_.Insert(index, std::move(item));
        widest_.reset();
        return;
    }
    beginInsertRows(QModelIndex(), row, row);
    // Measured here because the item is moved away below. An unknown width stays unknown, and
    // data() then measures the whole list at the next size hint.
    if (widthView_ && widest_) {
        QFontMetrics metrics = Metrics();  // forgets the widest item when the font changed
        if (widest_) widest_ = WidestWith(metrics, *widest_, item);
    }
    items_.Insert(index, std::move(item));
    // Qt expects the row count to change between the begin and end calls, together with the items.
    ++shownRows_;
    endInsertRows();
}

void ItemModel::Erase(size_t index) {
    // The erased item may have been the widest, and nothing records the runner-up.
    widest_.reset();
    if (held_) {
        items_.Erase(index);
        return;
    }
    int row = static_cast<int>(index);
    beginRemoveRows(QModelIndex(), row, row);
    items_.Erase(index);
    --shownRows_;
    endRemoveRows();
}

void ItemModel::Clear() {
    // Zero is a known width, not an unknown one, so inserts into the emptied list can keep it
    // current item by item while the model is not held.
    widest_ = 0;
    if (held_) {
        items_.Clear();
        return;
    }
    beginResetModel();
    items_.Clear();
    shownRows_ = 0;
    endResetModel();
}

void ItemModel::Resume() {
    if (!held_) return;
    // The reset makes views drop their selection and current item, so both callers follow it with
    // ShowSelection.
    beginResetModel();
    held_ = false;
    shownRows_ = static_cast<int>(items_.Size());
    endResetModel();
}

// While held, this count can differ from the store's size, since Qt has not been told of the
// changes.
int ItemModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : shownRows_; }

QFontMetrics ItemModel::Metrics() const {
    // Callers must look at widest_ only after this call, because a changed font clears it here.
    QFont font = widthView_->font();
    if (font != widthFont_) {
        widthFont_ = font;
        asciiAdvances_.fill(0);
        widest_.reset();
    }
    return QFontMetrics(font);
}

int ItemModel::ApproximateWidth(const QFontMetrics& metrics, const std::string& item) const {
    auto ascii = [&](char16_t c) {
        int& advance = asciiAdvances_[c];
        // At least 1, since a cached 0 means not measured and would be measured again each time.
        if (advance == 0) advance = std::max(1, metrics.horizontalAdvance(QChar(c)));
        return advance;
    };
    int width = 0;
    // Pure ASCII items skip the conversion to display text, so a full pass over a long list stays
    // cheap.
    if (std::all_of(item.begin(), item.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        for (char c : item) width += ascii(static_cast<char16_t>(c));
        return width;
    }
    for (QChar c : DisplayText(item)) width += c.unicode() < 0x80 ? ascii(c.unicode()) : metrics.horizontalAdvance(c);
    return width;
}

int ItemModel::WidestWith(const QFontMetrics& metrics, int widest, const std::string& item) const {
    int approximate = ApproximateWidth(metrics, item);
    // With widest 100, an estimate of 90 costs no exact measurement; an estimate of 105 that
    // measures 103 gives 105.
    if (approximate <= widest) return widest;
    return std::max(approximate, metrics.horizontalAdvance(DisplayText(item)));
}

QVariant ItemModel::data(const QModelIndex& index, int role) const {
    // Checked against the store, not shownRows_: after a Clear while held, the view may still ask
    // for row 4 of its old ten.
    if (!index.isValid() || static_cast<size_t>(index.row()) >= items_.Size()) return {};
    switch (role) {
        case Qt::DisplayRole: return DisplayText(items_.At(static_cast<size_t>(index.row())));
        case Qt::SizeHintRole: {
            if (!widthView_) return {};
            QFontMetrics metrics = Metrics();
            if (!widest_) {
                int widest = 0;
                for (size_t i = 0; i < items_.Size(); ++i) widest = WidestWith(metrics, widest, items_.At(i));
                widest_ = widest;
            }
            // The item delegate's text margins on either side.
            int margin = widthView_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widthView_) + 1;
            // All rows get the same width: a widest item of 200 with a margin of 3 gives 206.
            return QSize(*widest_ + 2 * margin, metrics.height() + 2);
        }
        default: return {};
    }
}

// ---- ListControl --------------------------------------------------------------------------------

void ListControl::BeginChange(const Window& window) {
    // Set before Resume, whose reset can make the widget report a selection change. Resume must
    // also come before the change itself, or that change would reach the store unannounced.
    busy_ = true;
    if (!window.updateEnabled)
        model_->Hold();
    else
        model_->Resume();
}

void ListControl::EndChange() {
    // The selection is shown while busy_ is still set, so the widget's echo does not come back as
    // user input.
    if (!model_->Held()) ShowSelection();
    busy_ = false;
}

void ListControl::DrawingResumed() {
    // The model is held only if an item change came while drawing was off; otherwise the view is
    // already current.
    if (!model_ || !model_->Held()) return;
    busy_ = true;
    model_->Resume();
    ShowSelection();
    busy_ = false;
}

MRESULT ListControl::InsertItem(Window& window, LONG where, PCSZ text) {
    // Every refusal returns before BeginChange, so a failed insert leaves model and selection
    // untouched.
    const ItemStore& items = model_->Items();
    if (!text) return MRFROMLONG(LIT_ERROR);
    if (items.Size() >= kMaxItems) return MRFROMLONG(LIT_MEMERROR);
    size_t index = 0;
    switch (where) {
        case LIT_END: index = items.Size(); break;
        case LIT_SORTASCENDING: index = items.SortedPosition(text, SortOrder::Ascending); break;
        case LIT_SORTDESCENDING: index = items.SortedPosition(text, SortOrder::Descending); break;
        default:
            if (where < 0 || static_cast<size_t>(where) > items.Size()) return MRFROMLONG(LIT_ERROR);
            index = static_cast<size_t>(where);
            break;
    }
    BeginChange(window);
    model_->Insert(index, text);
    // The selection stays with its item: with 3 selected, inserting at 3 makes it 4 and inserting
    // at 4 leaves it. LIT_NONE is tested first because, cast to size_t, it would exceed any index.
    if (selected_ != LIT_NONE && static_cast<size_t>(selected_) >= index) ++selected_;
    EndChange();
    return MRFROMLONG(static_cast<LONG>(index));
}

void ListControl::DeleteItem(Window& window, LONG index) {
    if (index < 0 || static_cast<size_t>(index) >= model_->Items().Size()) return;
    BeginChange(window);
    model_->Erase(static_cast<size_t>(index));
    // With 5 selected, deleting 2 makes it 4, deleting 5 clears it and deleting 7 changes nothing.
    if (selected_ == index)
        selected_ = LIT_NONE;
    else if (selected_ > index)
        --selected_;
    EndChange();
}

void ListControl::DeleteAll(Window& window) {
    BeginChange(window);
    model_->Clear();
    selected_ = LIT_NONE;
    EndChange();
}

BOOL ListControl::SelectItem(LONG index, bool select) {
    // LIT_NONE is accepted only for deselecting. Deselecting a valid item that is not selected
    // succeeds and keeps the current selection.
    if (index == LIT_NONE && !select) {
        selected_ = LIT_NONE;
    } else if (index >= 0 && static_cast<size_t>(index) < model_->Items().Size()) {
        if (select)
            selected_ = index;
        else if (selected_ == index)
            selected_ = LIT_NONE;
    } else {
        return FALSE;
    }
    // While held, only selected_ changes; the widget catches up when the model resumes.
    if (!model_->Held()) {
        busy_ = true;
        ShowSelection();
        busy_ = false;
    }
    return TRUE;
}

void ListControl::UserSelected(HWND hwnd, LONG row) {
    // While held, the widget's rows may no longer match the items, so its reports are dropped.
    if (busy_ || !model_ || model_->Held() || row == selected_) return;
    selected_ = row;
    WinPostMsg(hwnd, kMsgNotifyOwner, MPFROMSHORT(selectCode_), nullptr);
}

void ListControl::UserConfirmed(HWND hwnd) { WinPostMsg(hwnd, kMsgNotifyOwner, MPFROMSHORT(enterCode_), nullptr); }

std::optional<MRESULT> ListControl::Handle(Window& window, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // The widget owns the model, so the pointer turns null once that is destroyed, and messages
    // then take the default path.
    if (!model_) return std::nullopt;
    const ItemStore& items = model_->Items();
    auto valid = [&](LONG index) { return index >= 0 && static_cast<size_t>(index) < items.Size(); };
    switch (msg) {
        case LM_INSERTITEM: return InsertItem(window, IndexFrom(mp1), static_cast<PCSZ>(mp2));
        // The count is read after the deletion through the live reference, and an invalid index
        // simply returns it unchanged.
        case LM_DELETEITEM: DeleteItem(window, IndexFrom(mp1)); return MRFROMLONG(static_cast<LONG>(items.Size()));
        case LM_DELETEALL: DeleteAll(window); return MRFROMLONG(TRUE);
        case LM_QUERYITEMCOUNT: return MRFROMLONG(static_cast<LONG>(items.Size()));
        // One selection at most: the first selected item is the selected item, wherever the
        // search would start.
        case LM_QUERYSELECTION: return MRFROMLONG(selected_);
        case LM_SELECTITEM: return MRFROMLONG(SelectItem(IndexFrom(mp1), mp2 != nullptr));
        case LM_QUERYITEMTEXTLENGTH: {
            LONG index = IndexFrom(mp1);
            return MRFROMLONG(valid(index) ? static_cast<LONG>(items.At(static_cast<size_t>(index)).size())
                                           : LIT_ERROR);
        }
        case LM_QUERYITEMTEXT: {
            LONG index = IndexFrom(mp1);
            size_t cbBuffer = SHORT2FROMMP(mp1);
            auto* buffer = static_cast<char*>(mp2);
            if (!buffer || cbBuffer == 0) return MRFROMLONG(0);
            // No item gives an empty string, so that the caller never reads what was there before.
            size_t n = 0;
            if (valid(index)) {
                const std::string& item = items.At(static_cast<size_t>(index));
                // One byte is kept for the terminator: "README" into a buffer of 5 gives "READ"
                // and returns 4.
                n = std::min(item.size(), cbBuffer - 1);
                std::memcpy(buffer, item.data(), n);
            }
            buffer[n] = '\0';
            return MRFROMLONG(static_cast<LONG>(n));
        }
        case kMsgNotifyOwner:
            NotifyOwner(window.hwnd, SHORT1FROMMP(mp1), MPFROMHWND(window.hwnd));
            return MRFROMLONG(0);
        case WM_CHAR:
            // Enter confirms (the release goes with it); every other key is the owner's.
            if (!IsEnterKey(mp1, mp2)) return std::nullopt;
            // The release is consumed without a notification, so one keystroke does not confirm
            // twice.
            if (!(SHORT1FROMMP(mp1) & KC_KEYUP)) NotifyOwner(window.hwnd, enterCode_, MPFROMHWND(window.hwnd));
            return MRFROMLONG(TRUE);
        default: return std::nullopt;
    }
}

// ---- Shared by both classes ---------------------------------------------------------------------

MRESULT ListControlWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // A window whose control is not a ListControl, or a message Handle answers with nullopt, falls
    // through to the default procedure.
    Window* window = FindWindow(hwnd);
    if (auto* list = window ? dynamic_cast<ListControl*>(window->control.get()) : nullptr)
        if (std::optional<MRESULT> result = list->Handle(*window, msg, mp1, mp2)) return *result;
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

ListControl* ListControlOf(const QWidget* widget) {
    Window* window = FindWindow(WindowFromWidget(widget));
    return window ? dynamic_cast<ListControl*>(window->control.get()) : nullptr;
}

void PostKeyAsChar(const QWidget* widget, const QKeyEvent& event) {
    MPARAM mp1, mp2;
    CharParamsFromKeyEvent(event, &mp1, &mp2);
    WinPostMsg(WindowFromWidget(widget), WM_CHAR, mp1, mp2);
}

}  // namespace platform::win
