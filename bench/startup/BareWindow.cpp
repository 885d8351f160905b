// The yardstick of the start-up benchmark: the least a Qt program with a window like
// Kelvaro's main window does before its first picture (a menu bar, a list and a
// status bar, at the size Kelvaro's window starts with). It runs until it is killed.

#include <QApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(u"Bare window"_s);
    for (const QString &title : {u"&Action"_s, u"&List"_s, u"&View"_s, u"&Tools"_s, u"&?"_s})
        window.menuBar()->addMenu(title)->addAction(u"Item"_s);
    window.setCentralWidget(new QListWidget(&window));
    window.statusBar()->showMessage(u"Ready"_s);
    window.resize(240, 458);
    window.show();
    return QApplication::exec();
}
