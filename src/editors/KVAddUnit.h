#pragma once

#include <QColor>
#include <QDialog>

#include <functional>

class CatalogueHost;
class IconPicker;
class IconSource;
class Prompter;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TCatalogueTreeModel;
class TCatalogueTreeView;
enum class AddPosition;

// The Add Entry dialog: adds one game or category at a time, at a place chosen in a
// tree of the whole catalogue, and saves the list it went into. It is modeless, has a
// taskbar button of its own and is not owned by the main window.
class TKVAddForm : public QDialog
{
    Q_OBJECT

public:
    // What the dialog needs of the program around it.
    struct Services
    {
        // RootList, AutoSort, the program directory and the owners of the messages of
        // InsertEntryAndSave; its rebuildCategoryBar is "Add + Close"'s rebuild.
        CatalogueHost *catalogue = nullptr;
        // ReadGameLists with every view letting go of the catalogue first; empty:
        // ReadGameLists(*catalogue).
        std::function<void()> readGameLists;
        // The main window's ListColor and ListTextColor; empty: the edits keep theirs.
        std::function<QColor()> listColor;
        std::function<QColor()> listTextColor;
        // Where the icon picker takes icons from; nullptr: the shared extractor.
        IconSource *iconSource = nullptr;
    };

    TKVAddForm(Prompter &prompter, Services services, QWidget *parent = nullptr);
    ~TKVAddForm() override;

    Prompter &prompter() const { return m_prompter; }
    TCatalogueTreeModel &treeModel() const { return *m_tree; }

    // Fills the tree again from RootList. Called when the dialog is shown, after "Add",
    // and by the main window whenever it rebuilds its views while this is visible.
    void ReInitTreeView();
    // Empties the tree, so that it refers to no entry; the main window calls it
    // before the catalogue frees its entries.
    void releaseTree();
    // The four edit fields in the main window's list colours.
    void TakeMainFormColors();
    // Checks the fields, builds the entry and inserts and saves it; true when the
    // entry was inserted and saved.
    bool AddNewEntry();

    // Steps 1 to 3 of showing: fields emptied, colours, tree, "Game". FormShow runs
    // them and then opens the program's open-file dialog.
    void prepareForShow();
    void FormShow();
    void AddGamesTreeViewChange();
    void AddModeRadioClick();
    void FileBrowseButtonClick();
    void AddButtonClick();
    void AddCloseButtonClick();
    void CloseButtonClick();

    // The selected position option.
    AddPosition position() const;

    // Controls
    TCatalogueTreeView *AddGamesTreeView = nullptr;
    QGroupBox *PositionGroupBox = nullptr;
    QRadioButton *PositionAboveRadio = nullptr;
    QRadioButton *PositionBelowRadio = nullptr;
    QRadioButton *PositionSubItemRadio = nullptr;
    QRadioButton *GameRadio = nullptr;
    QRadioButton *CategoryRadio = nullptr;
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
    QPushButton *AddCloseButton = nullptr;
    QPushButton *AddButton = nullptr;
    QPushButton *CloseButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void createControls();
    QWidget *createTreeSide();
    QWidget *createFieldSide();
    template <typename Handler> void connectGuarded(QPushButton *button, Handler handler);
    QModelIndex selectedNode() const;
    // "Sub-Item" offered and chosen below a category; otherwise hidden, "Below" taking
    // its place when it was chosen.
    void offerSubItem(bool category);
    void setPickerFile(const QString &file);

    Prompter &m_prompter;
    Services m_services;
    TCatalogueTreeModel *m_tree = nullptr;
};
