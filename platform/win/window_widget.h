// The widget of frames and of windows of the program's classes: its paint event becomes WM_PAINT,
// its mouse and key input becomes posted PM messages, files dropped on it DM_DROP, and closing it
// becomes WM_CLOSE.
#ifndef TARVELO_PLATFORM_WIN_WINDOW_WIDGET_H
#define TARVELO_PLATFORM_WIN_WINDOW_WIDGET_H

#include <QWidget>

#include "os2def.h"

namespace platform::win {

class WindowWidget : public QWidget {
public:
    WindowWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags = {});

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    // Tab and Backtab are keys for the window procedure, not Qt's focus chain.
    bool focusNextPrevChild(bool next) override;
    // Files dragged from another program: DM_DRAGOVER asks the window, DM_DROP hands them over.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void PostMouse(QMouseEvent* event, ULONG msgButton1, ULONG msgButton2, ULONG msgButton3);
    void TakeGeometry();

    HWND hwnd_;
};

}  // namespace platform::win

#endif
