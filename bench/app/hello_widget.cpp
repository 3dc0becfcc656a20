// A Qt 6 hello-world: one top-level widget, shown, until it is closed.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget widget;
    widget.setWindowTitle("Hello");
    widget.resize(400, 200);
    widget.show();
    return app.exec();
}
