#include "editors/KVAddUnit.h"

#include "catalogue/CatalogueIO.h"
#include "catalogue/EntryIcons.h"
#include "catalogue/GameClasses.h"
#include "catalogue/PathHelpers.h"
#include "editors/AddEntryPlacement.h"
#include "editors/CatalogueTreeModel.h"
#include "editors/CatalogueTreeView.h"
#include "editors/EntryFields.h"
#include "platform/KelvaroError.h"
#include "platform/PathResolver.h"
#include "platform/Prompter.h"
#include "widgets/HandlerGuard.h"
#include "widgets/IconPicker.h"
#include "widgets/MenuIcons.h"
#include "widgets/WindowPlace.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int ClientWidth = 706;
constexpr int ClientHeight = 378;
constexpr int TreeWidth = 273;
constexpr int TreeHeight = 321;
// Around the controls; the tree and the "Position" group below it fill the height.
constexpr int Margin = 6;
constexpr int VerticalMargin = 4;

// Line breaks inside messages are a line feed followed by a carriage return.
const QString LineBreak = u"\n\r"_s;

} // namespace

TKVAddForm::TKVAddForm(Prompter &prompter, Services services, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_prompter(prompter), m_services(std::move(services))
{
    // FormCreate: the window icon is the picture of "&Add Entry". The tree's pictures
    // need no image list: the model hands out each entry's icon as it is drawn.
    setObjectName(u"KVAddForm"_s);
    SetWindowPlacement(*this, WindowPlacement::CentredFirst);
    setWindowTitle(u"Add Entry..."_s);
    setWindowIcon(MenuIcon(MenuPicture::AddEntry));
    setModal(false);
    m_tree = new TCatalogueTreeModel(this);
    createControls();
    setFixedSize(ClientWidth, ClientHeight);
}

TKVAddForm::~TKVAddForm() = default;

template <typename Handler> void TKVAddForm::connectGuarded(QPushButton *button, Handler handler)
{
    connect(button, &QPushButton::clicked, this,
            Guarded(m_prompter, [this, handler] { (this->*handler)(); }));
}

void TKVAddForm::createControls()
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(Margin, VerticalMargin, Margin, VerticalMargin);
    layout->setSpacing(10);
    layout->addWidget(createTreeSide());
    layout->addWidget(createFieldSide(), 1);

    connect(AddGamesTreeView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            Guarded(m_prompter, [this] { AddGamesTreeViewChange(); }));
    for (QRadioButton *radio : {GameRadio, CategoryRadio}) {
        connect(radio, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                RunGuarded(m_prompter, [this] { AddModeRadioClick(); });
        });
    }
    connectGuarded(FileBrowseButton, &TKVAddForm::FileBrowseButtonClick);
    connectGuarded(AddButton, &TKVAddForm::AddButtonClick);
    connectGuarded(AddCloseButton, &TKVAddForm::AddCloseButtonClick);
    connectGuarded(CloseButton, &TKVAddForm::CloseButtonClick);
}

QWidget *TKVAddForm::createTreeSide()
{
    auto *side = new QWidget(this);
    auto *layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);

    AddGamesTreeView = new TCatalogueTreeView(side);
    AddGamesTreeView->setObjectName(u"AddGamesTreeView"_s);
    AddGamesTreeView->setFixedSize(TreeWidth, TreeHeight);
    AddGamesTreeView->setModel(m_tree);
    layout->addWidget(AddGamesTreeView);

    PositionGroupBox = new QGroupBox(u"Position"_s, side);
    PositionGroupBox->setObjectName(u"PositionGroupBox"_s);
    PositionAboveRadio = new QRadioButton(u"Above"_s, PositionGroupBox);
    PositionAboveRadio->setObjectName(u"PositionAboveRadio"_s);
    PositionBelowRadio = new QRadioButton(u"Below"_s, PositionGroupBox);
    PositionBelowRadio->setObjectName(u"PositionBelowRadio"_s);
    PositionBelowRadio->setChecked(true);
    PositionSubItemRadio = new QRadioButton(u"Sub-Item"_s, PositionGroupBox);
    PositionSubItemRadio->setObjectName(u"PositionSubItemRadio"_s);
    PositionSubItemRadio->setVisible(false);
    auto *positions = new QHBoxLayout(PositionGroupBox);
    positions->setContentsMargins(8, 0, 8, 2);
    positions->addWidget(PositionAboveRadio);
    positions->addWidget(PositionBelowRadio);
    positions->addWidget(PositionSubItemRadio);
    positions->addStretch(1);
    layout->addWidget(PositionGroupBox, 1);
    return side;
}

QWidget *TKVAddForm::createFieldSide()
{
    auto *side = new QWidget(this);
    auto *layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    // The kind radios have a parent of their own, apart from the position options.
    auto *kinds = new QWidget(side);
    GameRadio = new QRadioButton(u"Game"_s, kinds);
    GameRadio->setObjectName(u"GameRadio"_s);
    GameRadio->setChecked(true);
    CategoryRadio = new QRadioButton(u"Category"_s, kinds);
    CategoryRadio->setObjectName(u"CategoryRadio"_s);
    auto *kindRow = new QHBoxLayout(kinds);
    kindRow->setContentsMargins(0, 0, 0, 0);
    kindRow->setSpacing(16);
    kindRow->addWidget(GameRadio);
    kindRow->addWidget(CategoryRadio);
    kindRow->addStretch(1);
    layout->addWidget(kinds);
    layout->addSpacing(4);

    const EntryFields fields = CreateEntryFields(layout, side);
    FileLabel = fields.fileLabel;
    FileEdit = fields.fileEdit;
    FileBrowseButton = fields.fileBrowseButton;
    NameLabel = fields.nameLabel;
    NameEdit = fields.nameEdit;
    ParameterLabel = fields.parameterLabel;
    ParameterEdit = fields.parameterEdit;

    Picker = new IconPicker(IconPicker::Variant::AddEntry, m_prompter, side, m_services.iconSource);
    Picker->setObjectName(u"IconPicker"_s);
    layout->addWidget(Picker);
    layout->addStretch(1);

    GuessNameCheck = new QCheckBox(u"Guess Name"_s, side);
    GuessNameCheck->setObjectName(u"GuessNameCheck"_s);
    GuessNameCheck->setChecked(true);
    IconDefaultCheck = new QCheckBox(u"Default Icon to exe"_s, side);
    IconDefaultCheck->setObjectName(u"IconDefaultCheck"_s);
    IconDefaultCheck->setChecked(true);
    auto *checkRow = new QHBoxLayout;
    checkRow->setSpacing(16);
    checkRow->addStretch(1);
    checkRow->addWidget(GuessNameCheck);
    checkRow->addWidget(IconDefaultCheck);
    layout->addLayout(checkRow);
    layout->addSpacing(4);

    AddCloseButton = new QPushButton(u"Add + Close"_s, side);
    AddCloseButton->setObjectName(u"AddCloseButton"_s);
    AddButton = new QPushButton(u"Add"_s, side);
    AddButton->setObjectName(u"AddButton"_s);
    AddButton->setDefault(true);
    CloseButton = new QPushButton(u"Close"_s, side);
    CloseButton->setObjectName(u"CloseButton"_s);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(6);
    buttonRow->addStretch(1);
    for (QPushButton *button : {AddCloseButton, AddButton, CloseButton}) {
        button->setMinimumWidth(85);
        button->setAutoDefault(false);
        buttonRow->addWidget(button);
    }
    AddButton->setDefault(true);
    layout->addLayout(buttonRow);
    return side;
}

// ---- the tree ----

void TKVAddForm::ReInitTreeView()
{
    if (m_services.catalogue)
        m_tree->FillTreeFromList(m_services.catalogue->rootList());
    else
        m_tree->clear();
    // A new tree has nothing selected (its reset says nothing to the selection's
    // listeners), so there is nothing to add below.
    offerSubItem(false);
}

void TKVAddForm::releaseTree()
{
    m_tree->clear();
}

QModelIndex TKVAddForm::selectedNode() const
{
    const QModelIndexList selected = AddGamesTreeView->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QModelIndex() : selected.front();
}

AddPosition TKVAddForm::position() const
{
    if (PositionSubItemRadio->isChecked())
        return AddPosition::SubItem;
    return PositionAboveRadio->isChecked() ? AddPosition::Above : AddPosition::Below;
}

void TKVAddForm::AddGamesTreeViewChange()
{
    const QModelIndex node = selectedNode();
    if (!node.isValid())
        return; // the options are not consulted while nothing is selected
    offerSubItem(m_tree->category(node) != nullptr);
}

void TKVAddForm::offerSubItem(bool category)
{
    if (category) {
        PositionSubItemRadio->setVisible(true);
        PositionSubItemRadio->setChecked(true);
    } else {
        const bool wasOn = PositionSubItemRadio->isChecked();
        PositionSubItemRadio->setVisible(false);
        if (wasOn)
            PositionBelowRadio->setChecked(true);
    }
}

// ---- showing ----

void TKVAddForm::showEvent(QShowEvent *event)
{
    // A window restored by the window system (from minimised) is not shown anew.
    if (!event->spontaneous()) {
        RunGuarded(m_prompter, [this] { FormShow(); });
    }
    QDialog::showEvent(event);
}

void TKVAddForm::prepareForShow()
{
    FileEdit->clear();
    NameEdit->clear();
    ParameterEdit->clear();
    // An empty file lists the single index "0" and empties both previews.
    setPickerFile(QString());
    GuessNameCheck->setChecked(true);

    TakeMainFormColors();
    ReInitTreeView();

    GameRadio->setChecked(true);
}

void TKVAddForm::FormShow()
{
    prepareForShow();
    // The program's open-file dialog comes up on the user's behalf once the dialog
    // itself is on the screen.
    QTimer::singleShot(0, this, Guarded(m_prompter, [this] {
                           if (isVisible())
                               FileBrowseButtonClick();
                       }));
}

void TKVAddForm::TakeMainFormColors()
{
    const QColor base = m_services.listColor ? m_services.listColor() : QColor();
    const QColor text = m_services.listTextColor ? m_services.listTextColor() : QColor();
    TakeListColors({FileEdit, NameEdit, ParameterEdit, Picker->iconEdit()}, base, text);
}

// ---- the fields ----

void TKVAddForm::AddModeRadioClick()
{
    const bool game = GameRadio->isChecked();
    ParameterEdit->setEnabled(game);
    ParameterLabel->setEnabled(game);
    IconDefaultCheck->setText(game ? u"Default Icon to exe"_s : u"Default Icon"_s);
}

void TKVAddForm::setPickerFile(const QString &file)
{
    // The same text again changes nothing by itself, yet the file may have changed.
    if (Picker->iconFileText() == file)
        Picker->IconEditChange();
    else
        Picker->setIconFileText(file); // its change event runs IconEditChange
}

void TKVAddForm::FileBrowseButtonClick()
{
    const bool category = !GameRadio->isChecked();
    const QString file = BrowseEntryFile(m_prompter, this, category, FileEdit->text());
    if (!file.isEmpty()) {
        FileEdit->setText(file);
        if (IconDefaultCheck->isChecked())
            setPickerFile(category ? DefaultCategoryIconLocation.toString() : file);
    }
    // Confirmed or cancelled alike, the name follows the file text.
    if (GuessNameCheck->isChecked())
        NameEdit->setText(GuessEntryName(FileEdit->text()));
}

// ---- adding ----

bool TKVAddForm::AddNewEntry()
{
    const QString file = FileEdit->text();
    const QString name = NameEdit->text();
    if (file.isEmpty()) {
        m_prompter.message(this, u"Missing data"_s, u"Please enter a file name"_s);
        return false;
    }
    if (name.isEmpty()) {
        m_prompter.message(this, u"Missing data"_s, u"Please enter a name"_s);
        return false;
    }
    if (!m_services.catalogue)
        return false;
    CatalogueHost &host = *m_services.catalogue;
    const QString location = Picker->composeLocation();

    AddTarget target = ChooseAddTarget(*m_tree, selectedNode(), position());
    if (!target.list) {
        target.list = &host.rootList();
        target.index = target.list->Count();
    }
    // Relative names of the new entry resolve against its list's directory.
    const QString baseDir =
        target.list->ListDir.isEmpty() ? host.programDir() : target.list->ListDir;

    std::unique_ptr<TGameEntry> entry;
    if (CategoryRadio->isChecked()) {
        // The list file is looked for where the catalogue's reader will look for it: a
        // relative name beside the list file of the list that the category goes into, a
        // name written on Windows as Windows reads it.
        const bool existing = !ResolveStoredPath(file, baseDir).isEmpty();
        if (existing && !m_prompter.question(this, u"File already exits."_s,
                                             u"File "_s + file + u" already exists."_s + LineBreak +
                                                 u"Use it anyway?"_s))
            return false;
        auto category = std::make_unique<TGameList>(name, location, file);
        if (existing) {
            // The category shows what its list file holds from the start: an empty
            // category in memory would replace that file with nothing the next time
            // its list is saved (a sort, a drop, "Apply" of the Edit Gamelists
            // dialog) before anything re-read the catalogue.
            try {
                ListReader reader(&host.prompter(), host.mainForm());
                reader.read(*category, target.depth + 1, baseDir);
            } catch (const KelvaroError &error) {
                m_prompter.message(this, u"Error"_s, error.message());
                return false;
            }
        }
        entry = std::move(category);
    } else {
        entry = std::make_unique<TGame>(name, file, ExtractDirectory(file), ParameterEdit->text(),
                                        location);
    }

    const IconContext icons{baseDir, &host.prompter(), host.mainForm()};
    LoadEntryIcons(entry->IconLocation, entry->SmallIcon, entry->LargeIcon, icons);
    return InsertEntryAndSave(host, *target.list, std::move(entry), target.index);
}

void TKVAddForm::AddButtonClick()
{
    if (!AddNewEntry())
        return;
    const QModelIndex selected = selectedNode();
    const int remembered = m_tree->absoluteIndex(selected);
    const QString rememberedText = selected.data().toString();
    const AddPosition addedAt = position();
    const QString addedName = NameEdit->text();

    // The tree lets go of the entries before the read frees them.
    releaseTree();
    if (m_services.readGameLists)
        m_services.readGameLists();
    else if (m_services.catalogue)
        ReadGameLists(*m_services.catalogue);
    ReInitTreeView();

    const int autoSort = m_services.catalogue ? m_services.catalogue->autoSort() : 0;
    const QModelIndex node = m_tree->indexAtAbsolute(
        ReselectAfterAdd(remembered, addedAt, autoSort, addedName, rememberedText));
    if (node.isValid()) {
        AddGamesTreeView->selectionModel()->setCurrentIndex(
            node, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        AddGamesTreeView->expand(node);
        AddGamesTreeView->scrollTo(node);
    }
}

void TKVAddForm::AddCloseButtonClick()
{
    if (!AddNewEntry())
        return;
    // The views are rebuilt from the catalogue in memory; no list file is read.
    m_services.catalogue->rebuildCategoryBar();
    close();
}

void TKVAddForm::CloseButtonClick()
{
    close();
}
