#include "mainwindow/GameLaunch.h"

#include "catalogue/GameClasses.h"
#include "platform/Prompter.h"

using namespace Qt::StringLiterals;

QString LaunchParameterText(const QString &gameParams, const QString &extra)
{
    QString text = gameParams;
    if (!gameParams.isEmpty())
        text += u' ';
    return text + extra;
}

ShellLauncher::Request GameStartRequest(QObject *owner, const TGame &game, const TGameList *list,
                                        const QString &extra)
{
    ShellLauncher::Request request;
    request.owner = owner;
    request.verb = u"open"_s;
    request.file = game.FileName;
    request.parameters = LaunchParameterText(game.GameParams, extra);
    request.directory = game.GamePath;
    request.showCommand = ShellLauncher::ShowNormal;
    request.baseDirectory = list ? list->ListDir : QString();
    return request;
}

ShellLauncher::Request GameDirectoryRequest(QObject *owner, const TGame &game,
                                            const TGameList *list)
{
    ShellLauncher::Request request;
    request.owner = owner;
    request.verb = u"open"_s;
    request.file = game.GamePath;
    request.showCommand = ShellLauncher::Show;
    request.baseDirectory = list ? list->ListDir : QString();
    return request;
}

void LaunchOrTell(ShellLauncher &launcher, Prompter &prompter,
                  const ShellLauncher::Request &request)
{
    const ShellLauncher::Result result = launcher.execute(request);
    if (!result && !result.failure.isEmpty())
        prompter.message(request.owner, u"Error"_s, result.failure, Prompter::Icon::Critical);
}

QString GameInfoText(const TGame &game)
{
    const QString lineBreak = u"\n\r"_s;
    return u"Name: \t\t"_s + game.Name + lineBreak + u"File: \t\t"_s + game.FileName + lineBreak +
           u"Parameters: \t"_s + game.GameParams + lineBreak + u"Icon: \t\t"_s + game.IconLocation +
           lineBreak;
}
