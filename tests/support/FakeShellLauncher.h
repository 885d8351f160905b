#pragma once

#include "platform/ShellLauncher.h"

#include <QList>

// A ShellLauncher for tests: records every request and starts nothing.
class FakeShellLauncher : public ShellLauncher
{
public:
    struct Record
    {
        QString owner; // objectName of the owner; empty for none
        QString verb;
        QString file;
        std::optional<QString> parameters;
        std::optional<QString> directory;
        int showCommand = 0;
        QString baseDirectory;
    };

    QList<Record> records;
    // What execute() answers: started, or not with this failure.
    bool accept = true;
    QString failure;

    Result execute(const Request &request) override;
};
