#pragma once

#include <QString>

#include <memory>
#include <optional>

class QObject;

// Every start of a game, opening of a directory and opening of a web address goes
// through this interface: the platform's shell is asked to carry out a verb ("open")
// on a file. The program uses the platform's launcher (CreateShellLauncher); tests
// hand in a fake that records every request.
//
// A request is handed over and forgotten: the launcher does not wait for what it
// starts and keeps no handle to it. It shows nothing itself: when nothing could be
// started, its result says why, and the window that asked shows it.
class ShellLauncher
{
public:
    // Show commands, as Windows numbers them.
    static constexpr int ShowNormal = 1; // SW_SHOWNORMAL
    static constexpr int Show = 5;       // SW_SHOW

    struct Request
    {
        // The window the request is made for (its objectName names it); it owns any
        // box the platform's shell may show.
        QObject *owner = nullptr;
        QString verb;
        // The file, directory or address as the catalogue stores it.
        QString file;
        // Absent values stay absent; empty texts are passed as empty texts.
        std::optional<QString> parameters;
        std::optional<QString> directory;
        int showCommand = ShowNormal;
        // Not passed on: the directory, with a trailing separator, in which a
        // relative file or directory is found (the directory of the entry's list
        // file). Empty: the process's current directory.
        QString baseDirectory;
    };

    struct Result
    {
        bool started = false;
        // When nothing started: why, in a sentence that names the file, for the user.
        // Empty when it started, or when the platform has told the user itself (the
        // Windows shell shows its own box, owned by the request's owner).
        QString failure;

        explicit operator bool() const { return started; }
    };

    virtual ~ShellLauncher() = default;

    // Hands the request over without waiting for the started program. Never throws,
    // blocks or shows anything of its own.
    virtual Result execute(const Request &request) = 0;
};

// The launcher of the platform this program was built for.
std::unique_ptr<ShellLauncher> CreateShellLauncher();
