// A Qt 6 hello-world: a label saying so in a top-level window, shown until it is closed. Its text
// makes it load the fonts, as every program that shows a word does.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel label("Hello, world!");
    label.setWindowTitle("Hello");
    label.resize(400, 200);
    label.show();
    return app.exec();
}
