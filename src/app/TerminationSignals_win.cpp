#include "app/TerminationSignals.h"

void QuitOnTerminationSignals(QObject *, std::function<void()>)
{
    // A Windows program is told of the end of the session through its windows, which
    // Qt turns into the session manager's requests.
}
