#pragma once

#include <functional>

class QObject;

// Turns the requests to terminate that the system sends a program (SIGTERM at the end
// of a desktop session, SIGHUP, SIGINT; the console's close and shutdown events on
// Windows go through the session instead) into `quit`, called from the event loop.
// `context` owns what is set up and ends it when it goes.
void QuitOnTerminationSignals(QObject *context, std::function<void()> quit);
