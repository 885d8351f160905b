// The main window's side of the Find Game window: opening it, and starting or showing
// the game chosen in it.
#include "mainwindow/KVMainUnit.h"

#include "catalogue/GameClasses.h"
#include "dialogs/KVFindUnit.h"
#include "mainwindow/CatalogueViews.h"
#include "mainwindow/GameLaunch.h"
#include "widgets/HandlerGuard.h"

#include <QLineEdit>

void TKVMainForm::MenuFindGameClick()
{
    if (!m_findForm) {
        TKVFindForm::Services services;
        services.catalogue = RootList.get();
        services.startGame = [this](TGame *game, TGameList *list) {
            RunGuarded(m_prompter, [&] { FindGameStart(game, list); });
        };
        services.showGame = [this](TGame *game, TGameList *list) {
            RunGuarded(m_prompter, [&] { FindGameShowInWindow(game, list); });
        };
        m_findForm = new TKVFindForm(m_prompter, std::move(services), this);
        connect(m_views, &TCatalogueViews::catalogueReleased, m_findForm,
                &TKVFindForm::catalogueReleased);
        connect(m_views, &TCatalogueViews::catalogueRebuilt, m_findForm,
                Guarded(m_prompter, [this] { m_findForm->catalogueRebuilt(); }));
    }
    m_findForm->FindGameOpen();
}

void TKVMainForm::FindGameStart(TGame *game, TGameList *list)
{
    // As StartButtonClick: the parameters field's text, whatever state the window is in.
    if (game)
        LaunchOrTell(m_launcher, m_prompter,
                     GameStartRequest(this, *game, list, GameParametersEdit->text()));
}

void TKVMainForm::FindGameShowInWindow(TGame *game, TGameList *list)
{
    if (!isVisible())
        TrayRestoreClick();
    else if (isMinimized())
        m_stateHost->restoreWindow();
    raise();
    activateWindow();
    m_views->showGame(game, list);
}
