#pragma once

#include <QColor>
#include <QDialog>

#include <functional>
#include <memory>

class CatalogueHost;
class IconPicker;
class IconSource;
class Prompter;
class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QTimer;
class TCatalogueTreeModel;
class TCatalogueTreeView;
class TGameEntry;
class TRootList;
struct IconContext;

// The Edit Gamelists dialog: edits the whole catalogue as a tree, on a working copy
// that only "Apply" and "OK" put into the catalogue and its list files. Modal,
// resizable, with a taskbar button of its own; not owned by the main window.
class TKVEditForm : public QDialog
{
    Q_OBJECT

public:
    // What the dialog needs of the program around it.
    struct Services
    {
        // RootList, the program directory, the prompter and owner for icon errors.
        CatalogueHost *catalogue = nullptr;
        // The views let go of RootList's entries before Apply replaces them; empty:
        // nothing refers to them.
        std::function<void()> releaseCatalogue;
        // ReadGameLists with every view letting go of the catalogue first; empty:
        // ReadGameLists(*catalogue).
        std::function<void()> readGameLists;
        // The main window's ListColor and ListTextColor; empty: the edits keep theirs.
        std::function<QColor()> listColor;
        std::function<QColor()> listTextColor;
        // Where icons come from; nullptr: the shared extractor.
        IconSource *iconSource = nullptr;
    };

    // Without services: a dialog over no catalogue.
    explicit TKVEditForm(Prompter &prompter, QWidget *parent = nullptr);
    TKVEditForm(Prompter &prompter, Services services, QWidget *parent = nullptr);
    ~TKVEditForm() override;

    Prompter &prompter() const { return m_prompter; }
    TCatalogueTreeModel &treeModel() const { return *m_tree; }

    // The working copy of the catalogue: made once, refilled at every showing.
    std::unique_ptr<TRootList> WorkingList;
    // The direction of the scrolling while a node is dragged near an edge.
    bool ScrollUp = false;

    // Fills the tree again from WorkingList.
    void ReInitEditTreeView();
    // The four edit fields in the main window's list colours.
    void TakeMainFormColors();

    // Handlers
    void FormShow();
    void FormClose();
    void FormResize();
    void EditGamesTreeViewChange();
    void EditGamesTreeViewMouseDown();
    void EditGamesTreeViewDragOver(const QPoint &point);
    void EditGamesTreeViewDragDrop(const QModelIndex &dragged, const QModelIndex &target);
    void EditGamesTreeViewEndDrag();
    void timer_autoscrollTimer();
    void FileEditChange();
    void NameEditChange();
    void ParameterEditChange();
    void FileBrowseButtonClick();
    // Tag 0: "Insert New Game"; tag 1: "Insert New Category".
    void MenuInsertNewClick(int tag);
    void MenuRemoveSelectedEntryClick();
    // Tag 0: "Move Item Up"; tag 1: "Move Item Down".
    void MoveButtonClick(int tag);
    void ApplyButtonClick();
    void OKButtonClick();
    void CancelButtonClick();

    // Menus
    QMenuBar *MainMenuToolbar = nullptr;
    QMenu *MenuList = nullptr;
    QAction *MenuInsertNewGame = nullptr;
    QAction *MenuInsertNewCategory = nullptr;
    QAction *MenuRemoveSelectedEntry = nullptr;
    QMenu *TreeViewPopupMenu = nullptr;
    QAction *PopupMenuInsertNewGame = nullptr;
    QAction *PopupMenuInsertNewCategory = nullptr;
    QAction *PopupMenuRemoveSelectedEntry = nullptr;

    // Controls
    QFrame *AddGamePanel = nullptr;
    TCatalogueTreeView *EditGamesTreeView = nullptr;
    QPushButton *MoveUpButton = nullptr;
    QPushButton *MoveDownButton = nullptr;
    QGroupBox *PropertiesGroupBox = nullptr;
    QLabel *FileLabel = nullptr;
    QLineEdit *FileEdit = nullptr;
    QPushButton *FileBrowseButton = nullptr;
    QLabel *NameLabel = nullptr;
    QLineEdit *NameEdit = nullptr;
    QLabel *ParameterLabel = nullptr;
    QLineEdit *ParameterEdit = nullptr;
    IconPicker *Picker = nullptr; // IconEdit, IconFileBrowseButton, IconIndexCombo, previews
    QCheckBox *GuessNameCheck = nullptr;
    QCheckBox *IconDefaultCheck = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *ApplyButton = nullptr;
    QTimer *timer_autoscroll = nullptr;

public Q_SLOTS:
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void createMenus();
    void createControls();
    QGroupBox *createProperties(QWidget *parent);
    template <typename Handler> void onClick(QPushButton *button, Handler handler);
    template <typename Handler> void onTrigger(QAction *action, Handler handler);
    QModelIndex selectedNode() const;
    TGameEntry *selectedEntry() const;
    IconContext iconContext(const QModelIndex &parent) const;
    void iconLocationChanged(const QString &location);
    void setPickerFile(const QString &file);
    void setPropertyControlsEnabled(bool enabled);
    void settle(const QModelIndex &node, const QModelIndex &oldParent);

    Prompter &m_prompter;
    Services m_services;
    TCatalogueTreeModel *m_tree = nullptr;
    QList<QWidget *> m_propertyControls;
};
