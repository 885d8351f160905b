#include "platform/LaunchPlan.h"
#include "platform/ShellLauncher.h"

#include <QDir>
#include <QGuiApplication>
#include <QWindow>

#include <windows.h>

#include <shellapi.h>

using namespace Qt::StringLiterals;

namespace {

// The owner's native window parents any box the shell shows. Windows reach this layer
// as QObjects; the native window of a widget is the top-level QWindow that Qt names
// after it ("<objectName>Window").
HWND ownerWindow(QObject *owner)
{
    if (!owner)
        return nullptr;
    if (auto *window = qobject_cast<QWindow *>(owner))
        return reinterpret_cast<HWND>(window->winId());
    const QString name = owner->objectName() + u"Window"_s;
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->objectName() == name && window->handle())
            return reinterpret_cast<HWND>(window->winId());
    }
    return nullptr;
}

std::wstring resolved(const QString &name, const QString &baseDirectory)
{
    // Only a name made absolute here changes; addresses keep their slashes.
    const QString path = ResolveLaunchPath(name, baseDirectory);
    return (path == name ? path : QDir::toNativeSeparators(path)).toStdWString();
}

const wchar_t *textOrNull(const std::optional<std::wstring> &text)
{
    return text ? text->c_str() : nullptr;
}

class WindowsShellLauncher : public ShellLauncher
{
public:
    Result execute(const Request &request) override
    {
        try {
            const std::wstring verb = request.verb.toStdWString();
            const std::wstring file = resolved(request.file, request.baseDirectory);
            std::optional<std::wstring> parameters;
            if (request.parameters)
                parameters = request.parameters->toStdWString();
            std::optional<std::wstring> directory;
            if (request.directory)
                directory = resolved(*request.directory, request.baseDirectory);
            const HINSTANCE result =
                ShellExecuteW(ownerWindow(request.owner), verb.c_str(), file.c_str(),
                              textOrNull(parameters), textOrNull(directory), request.showCommand);
            // Values above 32 mean success; on failure the shell has shown its own box.
            return {reinterpret_cast<INT_PTR>(result) > 32, {}};
        } catch (...) {
            return {};
        }
    }
};

} // namespace

std::unique_ptr<ShellLauncher> CreateShellLauncher()
{
    return std::make_unique<WindowsShellLauncher>();
}
