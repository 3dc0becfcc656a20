// WC_LISTBOX: a single-selection list on a QListView of uniform rows. The arrows, Home/End and
// PageUp/PageDown select the item they move the cursor to, and typed characters the next item that
// begins with them (LN_SELECT); a double-click on an item and Enter confirm it (LN_ENTER); every
// other key goes on to the owner as WM_CHAR.
// LS_HORZSCROLL adds a horizontal scroll bar as wide as the widest item. With the focus, a dotted
// frame marks the current item, which is the first one while nothing is selected.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QScrollBar>

#include "win/controls.h"
#include "win/list_control.h"

namespace platform::win {
namespace {

class ListBoxView : public QListView {
public:
    ListBoxView(QWidget* parent, ItemModel* model, bool horizontalScroll)
        : QListView(parent), horizontalScroll_(horizontalScroll) {
        setModel(model);
        setUniformItemSizes(true);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setFocusPolicy(Qt::StrongFocus);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        if (horizontalScroll) {
            setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            setTextElideMode(Qt::ElideNone);
            model->SizeRowsToWidestIn(this);
        } else {
            setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        }
        connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
            if (ListControl* list = ListControlOf(this)) list->UserSelected(WindowFromWidget(this), SelectedRow());
        });
    }

    LONG SelectedRow() const {
        QModelIndexList rows = selectionModel()->selectedIndexes();
        return rows.isEmpty() ? LIT_NONE : rows.front().row();
    }

    void Select(LONG row) {
        if (row == SelectedRow()) return;
        if (row == LIT_NONE) {
            selectionModel()->clear();
            return;
        }
        QModelIndex index = model()->index(row, 0);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        scrollTo(index);
    }

protected:
    // Tab and Backtab belong to the dialog manager, not to Qt's focus chain.
    bool focusNextPrevChild(bool) override { return false; }

    void paintEvent(QPaintEvent* event) override {
        QListView::paintEvent(event);
        if (!hasFocus() || model()->rowCount() == 0) return;
        QModelIndex current = currentIndex().isValid() ? currentIndex() : model()->index(0, 0);
        DrawFocusFrame(viewport(), visualRect(current), palette().color(QPalette::Text));
    }

    // The frame may have stood on the first item without it being current.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
        QListView::currentChanged(current, previous);
        viewport()->update();
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (horizontalScroll_ && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
            horizontalScrollBar()->triggerAction(event->key() == Qt::Key_Left ? QAbstractSlider::SliderSingleStepSub
                                                                              : QAbstractSlider::SliderSingleStepAdd);
        } else if (std::optional<int> row = RowOfMoveKey(event->key())) {
            SelectByKey(*row);
        } else if (IsListKey(*event)) {
            TypeAhead(event->text());
        } else {
            PostKeyAsChar(this, *event);
        }
        event->accept();
    }

    void keyReleaseEvent(QKeyEvent* event) override {
        if (!IsListKey(*event)) PostKeyAsChar(this, *event);
        event->accept();
    }

    // Only a press on an item selects; the empty space below the last item does nothing.
    void mousePressEvent(QMouseEvent* event) override {
        if (indexAt(event->position().toPoint()).isValid())
            QListView::mousePressEvent(event);
        else
            setFocus(Qt::MouseFocusReason);
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override {
        bool onItem = indexAt(event->position().toPoint()).isValid();
        QListView::mouseDoubleClickEvent(event);
        if (ListControl* list = ListControlOf(this); list && onItem) list->UserConfirmed(WindowFromWidget(this));
    }

private:
    // The row the cursor is on: the current item, else the first, where the focus frame stands.
    int CursorRow() const { return currentIndex().isValid() ? currentIndex().row() : 0; }

    // Where a moving key takes the cursor, clamped to the list; nullopt for other keys.
    std::optional<int> RowOfMoveKey(int key) const {
        int last = model()->rowCount() - 1;
        int rowHeight = std::max(1, sizeHintForRow(0));
        int page = std::max(1, viewport()->height() / rowHeight - 1);
        int row;
        switch (key) {
            case Qt::Key_Up: row = CursorRow() - 1; break;
            case Qt::Key_Down: row = currentIndex().isValid() ? CursorRow() + 1 : 0; break;
            case Qt::Key_PageUp: row = CursorRow() - page; break;
            case Qt::Key_PageDown: row = CursorRow() + page; break;
            case Qt::Key_Home: row = 0; break;
            case Qt::Key_End: row = last; break;
            default: return std::nullopt;
        }
        return std::clamp(row, 0, std::max(0, last));
    }

    // Selects the row, also when the cursor stands on it already without it being selected.
    void SelectByKey(int row) {
        if (model()->rowCount() == 0) return;
        QModelIndex index = model()->index(row, 0);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        scrollTo(index);
    }

    // Typed characters within the keyboard interval make one prefix, looked for from the cursor
    // on; the same letter again goes to the next item that begins with it, round to the first.
    void TypeAhead(const QString& text) {
        int count = model()->rowCount();
        if (count == 0 || text.isEmpty()) return;
        if (!typed_.isValid() || typed_.elapsed() > QApplication::keyboardInputInterval()) prefix_.clear();
        typed_.start();
        prefix_ += text;
        bool repeated = prefix_.count(prefix_.at(0)) == prefix_.size();
        QString wanted = repeated ? QString(prefix_.at(0)) : prefix_;
        int start = currentIndex().isValid() ? CursorRow() + (repeated ? 1 : 0) : 0;
        for (int i = 0; i < count; ++i) {
            int row = (start + i) % count;
            if (model()->index(row, 0).data().toString().startsWith(wanted, Qt::CaseInsensitive)) {
                SelectByKey(row);
                return;
            }
        }
        // No item begins with all that was typed: the new characters begin again.
        if (prefix_ != text) {
            prefix_.clear();
            TypeAhead(text);
        }
    }

    // Keys that move inside the list, and typed characters, which find the next item beginning
    // with them.
    bool IsListKey(const QKeyEvent& event) const {
        if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        switch (event.key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_Home:
            case Qt::Key_End: return true;
            case Qt::Key_Left:
            case Qt::Key_Right: return horizontalScroll_;
            default: break;
        }
        QString text = event.text();
        return !text.isEmpty() && text.at(0).isPrint();
    }

    bool horizontalScroll_;
    QString prefix_;
    QElapsedTimer typed_;
};

class ListBoxData final : public ListControl {
public:
    explicit ListBoxData(ItemModel* model) : ListControl(model, LN_SELECT, LN_ENTER) {}
    QPointer<ListBoxView> view;

protected:
    void ShowSelection() override {
        if (view) view->Select(Selection());
    }
};

QWidget* CreateListBoxWidget(Window& window, QWidget* parent, PVOID) {
    auto* model = new ItemModel(nullptr);
    auto* view = new ListBoxView(parent, model, (window.style & LS_HORZSCROLL) != 0);
    model->setParent(view);
    auto data = std::make_unique<ListBoxData>(model);
    data->view = view;
    window.control = std::move(data);
    return view;
}

}  // namespace

void RegisterListBoxClass() { RegisterWindowClass(WC_LISTBOX, ListControlWndProc, 0, 0, CreateListBoxWidget); }

}  // namespace platform::win
