// A photograph of a whole X display for the tests that drive the real program: the root window
// as the user sees it, saved as a PNG or PPM; given a rectangle, only that part of it.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: screen_shot FILE.png [X Y WIDTH HEIGHT]\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return 1;
    int x = 0, y = 0, w = -1, h = -1;
    if (argc >= 6) {
        x = std::atoi(argv[2]);
        y = std::atoi(argv[3]);
        w = std::atoi(argv[4]);
        h = std::atoi(argv[5]);
    }
    // The format follows the file name: PNG to look at, PPM for a test to read pixels from.
    return screen->grabWindow(0, x, y, w, h).save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
