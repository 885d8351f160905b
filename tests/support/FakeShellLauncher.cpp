#include "FakeShellLauncher.h"

#include <QObject>

FakeShellLauncher::Result FakeShellLauncher::execute(const Request &request)
{
    records.append({request.owner ? request.owner->objectName() : QString(), request.verb,
                    request.file, request.parameters, request.directory, request.showCommand,
                    request.baseDirectory});
    return {accept, accept ? QString() : failure};
}
