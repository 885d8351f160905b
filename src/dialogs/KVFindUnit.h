#pragma once

#include "catalogue/GameSearch.h"

#include <QDialog>

#include <functional>

class Prompter;
class QLabel;
class QLineEdit;
class QTableView;
class FindResultsModel;
class TGame;
class TGameList;

// "Find Game": a text field above the games of the whole catalogue that match what is
// typed, best first, each with its icon, its name and its category path. The focus
// stays in the field: Up and Down (Page Up, Page Down) move in the results, Enter
// starts the selected game, Ctrl+Enter shows it in the main window, Esc closes.
//
// Not modal. The results refer to catalogue entries: the window lets go of them and
// of its index when the catalogue is about to be freed (catalogueReleased), and once
// the catalogue was rebuilt (catalogueRebuilt) it indexes it and searches again: at
// once while it is open, when the program is idle while it is closed (and not before
// it was first opened). So only the first opening after a change folds every name.
class TKVFindForm : public QDialog
{
    Q_OBJECT

public:
    struct Services
    {
        // The catalogue's root list.
        TGameList *catalogue = nullptr;
        // Starts the game (of the list holding it) as the Start button does.
        std::function<void(TGame *, TGameList *)> startGame;
        // Shows the game in the main window: its category, its row selected.
        std::function<void(TGame *, TGameList *)> showGame;
    };

    TKVFindForm(Prompter &prompter, Services services, QWidget *parent = nullptr);
    ~TKVFindForm() override;

    // Opens the window (or brings it to the front) with the text selected, so that
    // typing replaces it, and the results of the text in force.
    void FindGameOpen();
    // The text changed: search again.
    void FindGameEditChange();
    // Enter: starts the selected game and closes the window.
    void StartSelectedGame();
    // Ctrl+Enter: shows the selected game in the main window and closes the window;
    // for a game of a sub-category, which the main window cannot show, nothing.
    void ShowSelectedGame();

    // The catalogue's entries are about to be freed, or were rebuilt.
    void catalogueReleased();
    void catalogueRebuilt();

    // The results: the game and list of each row, best first.
    int resultCount() const;
    TGame *resultGame(int row) const;
    TGameList *resultList(int row) const;
    // The selected row; -1 when none is.
    int selectedRow() const;
    // Whether the main window can show the game of the row (root list or a top-level
    // category).
    bool canShowInMainWindow(int row) const;

    // Controls
    QLineEdit *FindGameEdit = nullptr;
    QTableView *FindGameResults = nullptr;
    QLabel *FindGameHint = nullptr;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildIndex();
    void search();
    void updateHint();

    Prompter &m_prompter;
    Services m_services;
    GameSearchIndex m_index;
    bool m_indexBuilt = false;
    bool m_opened = false; // opened at least once
    bool m_selectAllOnActivation = false;
    FindResultsModel *m_model;
};
