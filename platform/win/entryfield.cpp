// WC_ENTRYFIELD: a one-line text field on a QLineEdit. The window text is the field's text, as
// UTF-8 bytes, whoever changed it last (the program with WinSetWindowText or the user typing);
// keys the field has no use for (Enter, Escape, Tab, Up and Down) are posted to it as WM_CHAR,
// whose default processing hands them to the owner, so that the dialog manager sees them.
#include <QKeyEvent>
#include <QLineEdit>

#include "win/controls.h"
#include "win/window.h"

namespace platform::win {
namespace {

class EntryField : public QLineEdit {
public:
    explicit EntryField(QWidget* parent) : QLineEdit(parent) {
        setFocusPolicy(Qt::StrongFocus);
        connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
            if (Window* window = FindWindow(WindowFromWidget(this))) window->text = text.toUtf8().toStdString();
        });
    }

protected:
    bool focusNextPrevChild(bool) override { return false; }

    void keyPressEvent(QKeyEvent* event) override {
        if (IsDialogKey(*event))
            PostChar(*event);
        else
            QLineEdit::keyPressEvent(event);
    }

    void keyReleaseEvent(QKeyEvent* event) override {
        if (IsDialogKey(*event))
            PostChar(*event);
        else
            QLineEdit::keyReleaseEvent(event);
    }

private:
    static bool IsDialogKey(const QKeyEvent& event) {
        switch (event.key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Escape:
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_Up:
            case Qt::Key_Down: return true;
            default: return false;
        }
    }

    void PostChar(const QKeyEvent& event) {
        MPARAM mp1, mp2;
        CharParamsFromKeyEvent(event, &mp1, &mp2);
        WinPostMsg(WindowFromWidget(this), WM_CHAR, mp1, mp2);
    }
};

QWidget* CreateEntryFieldWidget(Window& window, QWidget* parent, PVOID) {
    auto* field = new EntryField(parent);
    field->setText(DisplayText(window.text));
    return field;
}

MRESULT EntryFieldWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* window = FindWindow(hwnd);
    if (!window) return nullptr;
    switch (msg) {
        case WM_SETWINDOWPARAMS:
            if (auto* field = dynamic_cast<EntryField*>(window->widget.data())) {
                QString text = DisplayText(window->text);
                if (field->text() != text) field->setText(text);
            }
            break;
        default: break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

void RegisterEntryFieldClass() { RegisterWindowClass(WC_ENTRYFIELD, EntryFieldWndProc, 0, 0, CreateEntryFieldWidget); }

}  // namespace platform::win
