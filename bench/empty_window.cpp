// The smallest Qt Widgets program with a window: the start-up baseline for startup_time.
#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(960, 698);
    window.show();
    return app.exec();
}
