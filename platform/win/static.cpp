// WC_STATIC: a line or block of text in a rectangle (SS_TEXT with the DT_* alignment flags) and
// the etched frame of a group box (SS_GROUPBOX). Statics take neither the focus nor the mouse.
#include <QPainter>
#include <QStringList>
#include <QWidget>

#include "gpi/gpi_internal.h"
#include "win/controls.h"
#include "win/window.h"

namespace platform::win {
namespace {

// The low bits of a static's style name its kind; the DT_* flags lie above them.
// Static text that names no colour of its own is dark blue, as labels are on the home system.
constexpr LONG kDefaultTextColor = CLR_DARKBLUE;

uint32_t IndexRgb(LONG index) { return gpi::ResolveColour(false, index, gpi::ColourRole::Foreground); }
uint32_t TextRgb(const Window& window) { return ForegroundColorOf(window).value_or(IndexRgb(kDefaultTextColor)); }

int QtTextFlags(ULONG style) {
    int flags = Qt::AlignLeft;
    if (style & DT_CENTER) flags = Qt::AlignHCenter;
    if (style & DT_RIGHT) flags = Qt::AlignRight;
    if (style & DT_VCENTER)
        flags |= Qt::AlignVCenter;
    else if (style & DT_BOTTOM)
        flags |= Qt::AlignBottom;
    else
        flags |= Qt::AlignTop;
    if (style & DT_WORDBREAK) flags |= Qt::TextWordWrap;
    if (style & DT_MNEMONIC) flags |= Qt::TextShowMnemonic;
    return flags;
}

class StaticWidget : public QWidget {
public:
    explicit StaticWidget(QWidget* parent) : QWidget(parent) {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const Window* window = FindWindow(WindowFromWidget(this));
        if (!window) return;
        QPainter painter(this);
        painter.setFont(FontOf(*window));
        switch (window->style & kStaticKindMask) {
            case SS_TEXT: PaintText(painter, *window); break;
            case SS_GROUPBOX: PaintGroupBox(painter, *window); break;
            default: break;
        }
    }

private:
    void PaintText(QPainter& painter, const Window& window) {
        int flags = QtTextFlags(window.style);
        QString text = (flags & Qt::TextShowMnemonic) ? MnemonicTextForQt(window.text) : DisplayText(window.text);
        // A line that does not fit loses its middle, so that both its ends show (a path's drive
        // and its last folder); each line of a text of several lines on its own.
        if (!(flags & (Qt::TextWordWrap | Qt::TextShowMnemonic))) {
            const QFontMetrics metrics = painter.fontMetrics();
            QStringList lines = text.split(QLatin1Char('\n'));
            for (QString& line : lines)
                if (metrics.horizontalAdvance(line) > width())
                    line = metrics.elidedText(line, Qt::ElideMiddle, width());
            text = lines.join(QLatin1Char('\n'));
        }
        painter.setPen(QColor::fromRgb(TextRgb(window)));
        painter.drawText(rect(), flags, text);
    }

    // An etched rectangle; a title interrupts its top line near the left end.
    void PaintGroupBox(QPainter& painter, const Window& window) {
        QString title = DisplayText(window.text);
        QFontMetrics metrics = painter.fontMetrics();
        int top = title.isEmpty() ? 0 : metrics.height() / 2;
        QRect box(0, top, width() - 2, height() - top - 2);
        int gapLeft = 4;
        int gapRight = title.isEmpty() ? gapLeft : gapLeft + metrics.horizontalAdvance(title) + 4;
        for (int shift = 1; shift >= 0; --shift) {
            painter.setPen(QColor::fromRgb(IndexRgb(shift ? CLR_WHITE : CLR_DARKGRAY)));
            QRect r = box.translated(shift, shift);
            painter.drawLine(r.left(), r.top(), std::min(r.left() + gapLeft, r.right()), r.top());
            if (gapRight < r.right()) painter.drawLine(r.left() + gapRight, r.top(), r.right(), r.top());
            painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
            painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
            painter.drawLine(r.left(), r.top(), r.left(), r.bottom());
        }
        if (!title.isEmpty()) {
            painter.setPen(QColor::fromRgb(TextRgb(window)));
            painter.drawText(QRect(gapLeft + 2, 0, width() - gapLeft - 2, metrics.height()),
                             Qt::AlignLeft | Qt::AlignTop, title);
        }
    }
};

QWidget* CreateStaticWidget(Window&, QWidget* parent, PVOID) { return new StaticWidget(parent); }

MRESULT StaticWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_QUERYDLGCODE: return MRFROMLONG(DLGC_STATIC);
        case WM_SETWINDOWPARAMS:
        case WM_PRESPARAMCHANGED:
        case WM_ENABLE:
            if (Window* window = FindWindow(hwnd); window && window->widget) window->widget->update();
            break;
        default: break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

void RegisterStaticClass() { RegisterWindowClass(WC_STATIC, StaticWndProc, 0, 0, CreateStaticWidget); }

}  // namespace platform::win
