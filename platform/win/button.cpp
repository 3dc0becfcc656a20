// WC_BUTTON: push buttons on a QPushButton. A click, by the mouse, by Space or by the "~"
// mnemonic, posts WM_COMMAND with the button's id to its owner; keys the button has no use for are
// posted to it as WM_CHAR, whose default processing hands them to the owner, so that the dialog
// manager sees Enter, Escape, Tab and the arrows. The focused button shows a dotted focus frame
// inside its bevel; the default button keeps its emphasis beside it.
#include <QKeyEvent>
#include <QPushButton>
#include <QStyleOptionButton>

#include "win/controls.h"
#include "win/window.h"

namespace platform::win {
namespace {

constexpr ULONG kKindMask = 0x000F;

class PushButton : public QPushButton {
public:
    explicit PushButton(QWidget* parent) : QPushButton(parent) {
        setFocusPolicy(Qt::StrongFocus);
        setAutoDefault(false);
        connect(this, &QPushButton::clicked, this, [this] {
            HWND hwnd = WindowFromWidget(this);
            if (const Window* window = FindWindow(hwnd))
                PostCommand(window->owner, window->id, CMDSRC_PUSHBUTTON, byPointer_ ? TRUE : FALSE);
            byPointer_ = false;
        });
    }

protected:
    // Tab and Backtab belong to the dialog manager, not to Qt's focus chain.
    bool focusNextPrevChild(bool) override { return false; }

    void paintEvent(QPaintEvent* event) override {
        QPushButton::paintEvent(event);
        if (!hasFocus()) return;
        QStyleOptionButton option;
        initStyleOption(&option);
        DrawFocusFrame(this, style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this),
                       palette().color(QPalette::ButtonText));
    }

    void mousePressEvent(QMouseEvent* event) override {
        byPointer_ = true;
        QPushButton::mousePressEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (IsClickKey(*event)) {
            byPointer_ = false;
            QPushButton::keyPressEvent(event);
        } else {
            PostChar(*event);
        }
    }

    void keyReleaseEvent(QKeyEvent* event) override {
        if (IsClickKey(*event))
            QPushButton::keyReleaseEvent(event);
        else
            PostChar(*event);
    }

private:
    static bool IsClickKey(const QKeyEvent& event) {
        return event.key() == Qt::Key_Space && !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    }

    void PostChar(const QKeyEvent& event) {
        MPARAM mp1, mp2;
        CharParamsFromKeyEvent(event, &mp1, &mp2);
        WinPostMsg(WindowFromWidget(this), WM_CHAR, mp1, mp2);
    }

    bool byPointer_ = false;
};

void ShowStyleAndText(const Window& window, PushButton& button) {
    button.setText(MnemonicTextForQt(window.text));
    button.setDefault((window.style & BS_DEFAULT) != 0);
}

QWidget* CreateButtonWidget(Window& window, QWidget* parent, PVOID) {
    auto* button = new PushButton(parent);
    ShowStyleAndText(window, *button);
    return button;
}

MRESULT ButtonWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    Window* window = FindWindow(hwnd);
    if (!window) return nullptr;
    switch (msg) {
        case WM_QUERYDLGCODE: {
            ULONG code = DLGC_BUTTON;
            if ((window->style & kKindMask) == BS_PUSHBUTTON) code |= DLGC_PUSHBUTTON;
            if (window->style & BS_DEFAULT) code |= DLGC_DEFAULT;
            return MRFROMLONG(code);
        }
        case WM_SETWINDOWPARAMS:
            if (auto* button = dynamic_cast<PushButton*>(window->widget.data())) ShowStyleAndText(*window, *button);
            break;
        default: break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

QString MnemonicTextForQt(std::string_view bytes) {
    QString text = DisplayText(bytes);
    QString out;
    out.reserve(text.size() + 1);
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (c == u'&') {
            out += u"&&";
        } else if (c == u'~' && i + 1 < text.size() && text[i + 1] == u'~') {
            out += u'~';  // "~~" is a tilde of the text
            ++i;
        } else if (c == u'~') {
            out += u'&';
        } else {
            out += c;
        }
    }
    return out;
}

void RegisterButtonClass() { RegisterWindowClass(WC_BUTTON, ButtonWndProc, 0, 0, CreateButtonWidget); }

}  // namespace platform::win
