#include "FakeShellLauncher.h"

#include <QObject>

bool FakeShellLauncher::execute(const Request &request)
{
    records.append({request.owner ? request.owner->objectName() : QString(), request.verb,
                    request.file, request.parameters, request.directory, request.showCommand,
                    request.baseDirectory});
    return accept;
}
