// The focus frame the controls draw over themselves: a dotted rectangle, one pel on, one pel off,
// in the control's text colour. Qt's styles show focus only after keyboard navigation of their own,
// and the dialog manager moves the focus itself, so the controls draw it whenever they have it.
#include <QPainter>
#include <QPen>
#include <QWidget>

#include "win/controls.h"

namespace platform::win {

void DrawFocusFrame(QWidget* widget, const QRect& rect, const QColor& colour) {
    if (rect.width() < 2 || rect.height() < 2) return;
    QPainter painter(widget);
    QPen pen(colour, 1, Qt::CustomDashLine);
    pen.setDashPattern({1, 1});
    pen.setCosmetic(true);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

}  // namespace platform::win
