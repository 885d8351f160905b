#pragma once

#include "importers/GameImport.h"
#include "importers/InstalledGames.h"

#include <QDialog>

#include <functional>
#include <memory>

class CatalogueHost;
class InstalledGamesScan;
class Prompter;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

// "Import Installed Games": finds the games other launchers installed, lets the user
// choose which to add and where, and adds them with one save. Modal. The scan runs on
// a thread of its own; nothing changes until "Import".
class TKVImportForm : public QDialog
{
    Q_OBJECT

public:
    struct Services
    {
        CatalogueHost *catalogue = nullptr;
        // ReadGameLists with every view letting go of the catalogue first; empty:
        // ReadGameLists(*catalogue).
        std::function<void()> readGameLists;
        // Shows the category at these indexes from the root in the main window.
        std::function<void(const QList<int> &)> showCategory;
        // Where the sources are looked for; empty home: this user's places.
        ScanPlaces places;
    };

    TKVImportForm(Prompter &prompter, Services services, QWidget *parent = nullptr);
    ~TKVImportForm() override;

    // The games checked, in the tree's order.
    QList<InstalledGame> checkedGames() const;
    bool scanRunning() const;

    // Handlers
    void FormShow();
    void CancelScanButtonClick();
    void FilterEditChange();
    void AddPrefixButtonClick();
    void ImportButtonClick();
    void CloseButtonClick();

    // Controls
    QLabel *StatusLabel = nullptr;
    QProgressBar *ScanProgress = nullptr;
    QPushButton *CancelScanButton = nullptr;
    QLineEdit *FilterEdit = nullptr;
    QPushButton *AddPrefixButton = nullptr;
    QTreeWidget *GamesTree = nullptr;
    QRadioButton *PerSourceRadio = nullptr;
    QComboBox *PerSourceParentCombo = nullptr;
    QRadioButton *OneCategoryRadio = nullptr;
    QComboBox *OneCategoryCombo = nullptr;
    QPushButton *ImportButton = nullptr;
    QPushButton *CloseButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void sourceRead(const SourceScan &scan, int done, int total);
    void prefixRead(const SourceScan &scan);
    void addGames(const SourceScan &scan);
    QTreeWidgetItem *branchOf(GameSource source) const;
    ScanPlaces scanPlaces() const;
    void scanFinished(bool cancelled);
    void fillCategoryCombos();
    void updateImportButton();

    Prompter &m_prompter;
    Services m_services;
    std::unique_ptr<InstalledGamesScan> m_scan;
    // The scan of a Wine prefix the user added while the dialog is open.
    std::unique_ptr<InstalledGamesScan> m_prefixScan;
    // Prefixes the user added in this run; each showing searches them again.
    QStringList m_addedPrefixes;
    CatalogueIndex m_inCatalogue;
    int m_found = 0;
};
