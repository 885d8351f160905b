#include "widgets/WindowPlace.h"

#include <QApplication>
#include <QWidget>

// Windows reports a window's place and state itself, when they change; Qt's are right.

void InstallWindowPlaceReader(QApplication &) {}

bool MaximisedByWindowManager(const QWidget &window)
{
    return window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
}
