// WC_COMBOBOX with CBS_DROPDOWNLIST: a QComboBox that shows the selected item and drops down the
// list. Choosing an item changes the selection (CBN_LBSELECT); a click on an entry of the
// dropped-down list (or Enter in it) also confirms the entry, as desktop users expect, and so does
// Enter on the closed combo box (CBN_ENTER). Other keys it has no use for go on to the owner.
// With the focus, a dotted frame surrounds the shown item.
//
// The window's rectangle includes the room for the dropped-down list, as on the home system; the
// combo box sits at its top and the rest lets clicks through to what lies below.
#include <QComboBox>
#include <QKeyEvent>
#include <QListView>
#include <QResizeEvent>
#include <QStyleOptionComboBox>
#include <QWheelEvent>

#include "win/controls.h"
#include "win/list_control.h"

namespace platform::win {
namespace {

class DropDownList : public QComboBox {
public:
    DropDownList(QWidget* parent, ItemModel* model) : QComboBox(parent) {
        setModel(model);
        setEditable(false);
        setFocusPolicy(Qt::StrongFocus);
        if (auto* list = qobject_cast<QListView*>(view())) list->setUniformItemSizes(true);
        connect(this, &QComboBox::activated, this, [this](int row) {
            bool fromList = choosingInList_;
            choosingInList_ = false;
            ListControl* list = ListControlOf(this);
            if (!list) return;
            HWND hwnd = WindowFromWidget(this);
            list->UserSelected(hwnd, row);
            if (fromList) list->UserConfirmed(hwnd);
        });
    }

    void showPopup() override {
        choosingInList_ = true;
        QComboBox::showPopup();
    }

protected:
    bool focusNextPrevChild(bool) override { return false; }

    void paintEvent(QPaintEvent* event) override {
        QComboBox::paintEvent(event);
        if (!hasFocus()) return;
        QStyleOptionComboBox option;
        initStyleOption(&option);
        DrawFocusFrame(this, style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this),
                       palette().color(QPalette::ButtonText));
    }

    // Keys reach the combo box itself only while the list is closed, so whatever they choose is
    // not a choice in the list.
    void keyPressEvent(QKeyEvent* event) override {
        choosingInList_ = false;
        if (IsComboKey(*event))
            QComboBox::keyPressEvent(event);
        else
            PostKeyAsChar(this, *event);
        event->accept();
    }

    void keyReleaseEvent(QKeyEvent* event) override {
        if (!IsComboKey(*event)) PostKeyAsChar(this, *event);
        event->accept();
    }

    void wheelEvent(QWheelEvent* event) override {
        choosingInList_ = false;
        QComboBox::wheelEvent(event);
    }

private:
    static bool IsComboKey(const QKeyEvent& event) {
        bool alt = event.modifiers() & Qt::AltModifier;
        switch (event.key()) {
            case Qt::Key_Up:
            case Qt::Key_Down: return true;  // Alt+Down drops the list down
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_Home:
            case Qt::Key_End:
            case Qt::Key_F4: return !alt;
            default: break;
        }
        if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        QString text = event.text();
        return !text.isEmpty() && text.at(0).isPrint();
    }

    bool choosingInList_ = false;  // the list is (or was last) dropped down
};

// The whole rectangle of the window; only the combo box at its top takes the mouse.
class ComboBoxFrame : public QWidget {
public:
    ComboBoxFrame(QWidget* parent, ItemModel* model) : QWidget(parent), combo_(new DropDownList(this, model)) {
        setFocusProxy(combo_);
    }
    DropDownList* Combo() const { return combo_; }

protected:
    void resizeEvent(QResizeEvent*) override {
        int height = std::min(combo_->sizeHint().height(), this->height());
        combo_->setGeometry(0, 0, width(), height);
        setMask(QRegion(combo_->geometry()));
        // The dropped-down list fills the rest of the rectangle.
        int rowHeight = std::max(1, combo_->view()->sizeHintForRow(0));
        if (combo_->count() == 0) rowHeight = std::max(1, fontMetrics().height() + 2);
        combo_->setMaxVisibleItems(std::max(1, (this->height() - height) / rowHeight));
    }

private:
    DropDownList* combo_;
};

class ComboBoxData final : public ListControl {
public:
    explicit ComboBoxData(ItemModel* model) : ListControl(model, CBN_LBSELECT, CBN_ENTER) {}
    QPointer<DropDownList> combo;

protected:
    void ShowSelection() override {
        // QComboBox picks the first item of a list that had none; the selection says otherwise.
        if (combo && combo->currentIndex() != Selection()) combo->setCurrentIndex(Selection());
    }
};

QWidget* CreateComboBoxWidget(Window& window, QWidget* parent, PVOID) {
    auto* model = new ItemModel(nullptr);
    auto* frame = new ComboBoxFrame(parent, model);
    model->setParent(frame);
    auto data = std::make_unique<ComboBoxData>(model);
    data->combo = frame->Combo();
    window.control = std::move(data);
    return frame;
}

}  // namespace

void RegisterComboBoxClass() { RegisterWindowClass(WC_COMBOBOX, ListControlWndProc, 0, 0, CreateComboBoxWidget); }

}  // namespace platform::win
