#include "mainwindow/StatusNotifierHost.h"

bool StatusNotifierHostInUse()
{
    // The Windows notification area reports double clicks.
    return false;
}
