#include "editors/KVEditUnit.h"

#include "catalogue/CatalogueIO.h"
#include "catalogue/CatalogueLock.h"
#include "catalogue/EntryIcons.h"
#include "catalogue/GameClasses.h"
#include "catalogue/PathHelpers.h"
#include "editors/CatalogueTreeModel.h"
#include "editors/CatalogueTreeView.h"
#include "editors/EditFormLayout.h"
#include "editors/EditTreeRules.h"
#include "editors/EntryFields.h"
#include "platform/Prompter.h"
#include "widgets/HandlerGuard.h"
#include "widgets/IconPicker.h"
#include "widgets/MenuIcons.h"
#include "widgets/WindowPlace.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    auto *result = new QPushButton(text, parent);
    result->setObjectName(name);
    result->setAutoDefault(false);
    return result;
}

} // namespace

TKVEditForm::TKVEditForm(Prompter &prompter, QWidget *parent)
    : TKVEditForm(prompter, Services(), parent)
{}

TKVEditForm::TKVEditForm(Prompter &prompter, Services services, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      m_prompter(prompter), m_services(std::move(services))
{
    // FormCreate: the window icon is the picture of "&Edit Gamelists"; the working
    // copy starts empty. The tree needs no image list: the model hands out each entry's
    // icon as it is drawn.
    setObjectName(u"KVEditForm"_s);
    setWindowTitle(u"Edit Gamelist"_s);
    setWindowIcon(MenuIcon(MenuPicture::EditLists));
    setModal(true);
    WorkingList = std::make_unique<TRootList>(QString(), QString(), QString());
    m_tree = new TCatalogueTreeModel(this);

    createMenus();
    createControls();

    timer_autoscroll = new QTimer(this);
    timer_autoscroll->setObjectName(u"timer_autoscroll"_s);
    timer_autoscroll->setInterval(AutoScrollIntervalMs);
    connect(timer_autoscroll, &QTimer::timeout, this,
            Guarded(m_prompter, [this] { timer_autoscrollTimer(); }));

    setMinimumSize(EditFormMetrics::InitialClient);
    resize(EditFormMetrics::InitialClient);
    SetWindowPlacement(*this, WindowPlacement::TopLeftFirst);
    FormResize();
    EditGamesTreeViewChange();
}

TKVEditForm::~TKVEditForm()
{
    // The nodes refer to the working copy, which goes first.
    m_tree->clear();
}

template <typename Handler> void TKVEditForm::onClick(QPushButton *button, Handler handler)
{
    connect(button, &QPushButton::clicked, this, Guarded(m_prompter, handler));
}

template <typename Handler> void TKVEditForm::onTrigger(QAction *action, Handler handler)
{
    connect(action, &QAction::triggered, this, Guarded(m_prompter, handler));
}

void TKVEditForm::createMenus()
{
    MainMenuToolbar = new QMenuBar(this);
    MainMenuToolbar->setObjectName(u"MainMenuToolbar"_s);
    MainMenuToolbar->setNativeMenuBar(false);
    MenuList = MainMenuToolbar->addMenu(u"&List"_s);
    MenuList->setObjectName(u"MenuList"_s);
    TreeViewPopupMenu = new QMenu(this);
    TreeViewPopupMenu->setObjectName(u"TreeViewPopupMenu"_s);

    // The same four items in both menus; the tag of an insert item is the kind.
    struct Items
    {
        QMenu *menu;
        QString prefix;
        QAction **game;
        QAction **category;
        QAction **remove;
    };
    const Items menus[] = {
        {MenuList, u"Menu"_s, &MenuInsertNewGame, &MenuInsertNewCategory, &MenuRemoveSelectedEntry},
        {TreeViewPopupMenu, u"PopupMenu"_s, &PopupMenuInsertNewGame, &PopupMenuInsertNewCategory,
         &PopupMenuRemoveSelectedEntry},
    };
    for (const Items &items : menus) {
        const std::pair<QAction **, std::pair<QString, QString>> inserts[] = {
            {items.game, {u"InsertNewGame"_s, u"Insert New Game"_s}},
            {items.category, {u"InsertNewCategory"_s, u"Insert New Category"_s}},
        };
        int tag = 0;
        for (const auto &[slot, names] : inserts) {
            QAction *action = items.menu->addAction(names.second);
            action->setObjectName(items.prefix + names.first);
            action->setData(tag);
            onTrigger(action, [this, tag] { MenuInsertNewClick(tag); });
            *slot = action;
            ++tag;
        }
        items.menu->addSeparator();
        QAction *remove = items.menu->addAction(u"Remove selected Entry"_s);
        remove->setObjectName(items.prefix + u"RemoveSelectedEntry"_s);
        remove->setEnabled(false);
        onTrigger(remove, [this] { MenuRemoveSelectedEntryClick(); });
        *items.remove = remove;
    }
}

void TKVEditForm::createControls()
{
    AddGamePanel = new QFrame(this);
    AddGamePanel->setObjectName(u"AddGamePanel"_s);

    EditGamesTreeView = new TCatalogueTreeView(AddGamePanel);
    EditGamesTreeView->setObjectName(u"EditGamesTreeView"_s);
    EditGamesTreeView->setModel(m_tree);
    EditGamesTreeView->setNodeDragging(true);
    EditGamesTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(EditGamesTreeView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &point) {
                RunGuarded(m_prompter, [&] {
                    TreeViewPopupMenu->popup(EditGamesTreeView->viewport()->mapToGlobal(point));
                });
            });
    connect(EditGamesTreeView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            Guarded(m_prompter, [this] { EditGamesTreeViewChange(); }));
    connect(EditGamesTreeView, &TCatalogueTreeView::emptySpacePressed, this,
            Guarded(m_prompter, [this] { EditGamesTreeViewMouseDown(); }));
    connect(EditGamesTreeView, &TCatalogueTreeView::dragMovedOver, this,
            [this](const QPoint &point) {
                RunGuarded(m_prompter, [&] { EditGamesTreeViewDragOver(point); });
            });
    connect(EditGamesTreeView, &TCatalogueTreeView::nodeDropped, this,
            [this](const QModelIndex &dragged, const QModelIndex &target) {
                RunGuarded(m_prompter, [&] { EditGamesTreeViewDragDrop(dragged, target); });
            });
    connect(EditGamesTreeView, &TCatalogueTreeView::dragEnded, this,
            Guarded(m_prompter, [this] { EditGamesTreeViewEndDrag(); }));

    MoveUpButton = button(u"MoveUpButton"_s, u"Move Item Up"_s, AddGamePanel);
    MoveDownButton = button(u"MoveDownButton"_s, u"Move Item Down"_s, AddGamePanel);
    MoveUpButton->setProperty("tag", 0);
    MoveDownButton->setProperty("tag", 1);
    onClick(MoveUpButton, [this] { MoveButtonClick(0); });
    onClick(MoveDownButton, [this] { MoveButtonClick(1); });

    PropertiesGroupBox = createProperties(AddGamePanel);

    GuessNameCheck = new QCheckBox(u"Guess Name"_s, AddGamePanel);
    GuessNameCheck->setObjectName(u"GuessNameCheck"_s);
    GuessNameCheck->setChecked(true);
    IconDefaultCheck = new QCheckBox(u"Default Icon to exe"_s, AddGamePanel);
    IconDefaultCheck->setObjectName(u"IconDefaultCheck"_s);
    IconDefaultCheck->setChecked(true);

    OKButton = button(u"OKButton"_s, u"OK"_s, AddGamePanel);
    CancelButton = button(u"CancelButton"_s, u"Cancel"_s, AddGamePanel);
    ApplyButton = button(u"ApplyButton"_s, u"Apply"_s, AddGamePanel);
    // Enter applies; Esc cancels (QDialog rejects on Esc, which closes like "Cancel").
    ApplyButton->setDefault(true);
    onClick(OKButton, [this] { OKButtonClick(); });
    onClick(CancelButton, [this] { CancelButtonClick(); });
    onClick(ApplyButton, [this] { ApplyButtonClick(); });

    // Tab order: the tree, its buttons, the properties, the check boxes, the buttons.
    setTabOrder(EditGamesTreeView, MoveUpButton);
    setTabOrder(MoveUpButton, MoveDownButton);
    setTabOrder(MoveDownButton, FileEdit);
    setTabOrder(Picker->indexCombo(), GuessNameCheck);
    setTabOrder(GuessNameCheck, IconDefaultCheck);
    setTabOrder(IconDefaultCheck, OKButton);
    setTabOrder(OKButton, CancelButton);
    setTabOrder(CancelButton, ApplyButton);
}

QGroupBox *TKVEditForm::createProperties(QWidget *parent)
{
    auto *box = new QGroupBox(u"Properties"_s, parent);
    box->setObjectName(u"PropertiesGroupBox"_s);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(8, 4, 8, 8);
    layout->setSpacing(2);

    const EntryFields fields = CreateEntryFields(layout, box);
    FileLabel = fields.fileLabel;
    FileEdit = fields.fileEdit;
    FileBrowseButton = fields.fileBrowseButton;
    FileBrowseButton->setAutoDefault(false);
    NameLabel = fields.nameLabel;
    NameEdit = fields.nameEdit;
    ParameterLabel = fields.parameterLabel;
    ParameterEdit = fields.parameterEdit;

    Picker =
        new IconPicker(IconPicker::Variant::EditGamelists, m_prompter, box, m_services.iconSource);
    Picker->setObjectName(u"IconPicker"_s);
    layout->addWidget(Picker);

    connect(FileEdit, &QLineEdit::textChanged, this,
            Guarded(m_prompter, [this] { FileEditChange(); }));
    connect(NameEdit, &QLineEdit::textChanged, this,
            Guarded(m_prompter, [this] { NameEditChange(); }));
    connect(ParameterEdit, &QLineEdit::textChanged, this,
            Guarded(m_prompter, [this] { ParameterEditChange(); }));
    connect(Picker, &IconPicker::locationChanged, this, [this](const QString &location) {
        RunGuarded(m_prompter, [&] { iconLocationChanged(location); });
    });
    onClick(FileBrowseButton, [this] { FileBrowseButtonClick(); });

    m_propertyControls = {FileLabel, FileEdit,       FileBrowseButton, NameLabel,
                          NameEdit,  ParameterLabel, ParameterEdit,    Picker};
    box->setFixedSize(EditFormMetrics::PropertiesWidth, box->sizeHint().height());
    return box;
}

// ---- layout ----

void TKVEditForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    RunGuarded(m_prompter, [this] { FormResize(); });
}

void TKVEditForm::FormResize()
{
    const EditFormGeometry g = EditFormLayout(size(), PropertiesGroupBox->height());
    MainMenuToolbar->setGeometry(g.menuBar);
    AddGamePanel->setGeometry(g.panel);
    EditGamesTreeView->setGeometry(g.tree);
    MoveUpButton->setGeometry(g.moveUp);
    MoveDownButton->setGeometry(g.moveDown);
    PropertiesGroupBox->move(g.properties.topLeft());
    // The check boxes as wide as their captions need.
    GuessNameCheck->setGeometry(QRect(g.guessName.topLeft(), GuessNameCheck->sizeHint()));
    IconDefaultCheck->setGeometry(QRect(g.defaultIcon.topLeft(), IconDefaultCheck->sizeHint()));
    OKButton->setGeometry(g.ok);
    CancelButton->setGeometry(g.cancel);
    ApplyButton->setGeometry(g.apply);
}

// ---- showing and closing ----

void TKVEditForm::showEvent(QShowEvent *event)
{
    // A window restored by the window system (from minimised) is not shown anew.
    if (!event->spontaneous())
        RunGuarded(m_prompter, [this] { FormShow(); });
    QDialog::showEvent(event);
}

void TKVEditForm::FormShow()
{
    TakeMainFormColors();
    // The nodes let go of the old copy before it is replaced.
    m_tree->clear();
    if (m_services.catalogue)
        WorkingList->Assign(m_services.catalogue->rootList());
    else
        WorkingList->Clear();
    ReInitEditTreeView();
    EditGamesTreeViewChange();
}

void TKVEditForm::done(int result)
{
    RunGuarded(m_prompter, [this] { FormClose(); });
    QDialog::done(result);
}

void TKVEditForm::FormClose()
{
    timer_autoscroll->stop();
    EditGamesTreeView->selectNode({});
}

void TKVEditForm::ReInitEditTreeView()
{
    m_tree->FillTreeFromList(*WorkingList);
    EditGamesTreeView->scrollToTop();
}

void TKVEditForm::TakeMainFormColors()
{
    const QColor base = m_services.listColor ? m_services.listColor() : QColor();
    const QColor text = m_services.listTextColor ? m_services.listTextColor() : QColor();
    TakeListColors({FileEdit, NameEdit, ParameterEdit, Picker->iconEdit()}, base, text);
}

// ---- the selected entry and its properties ----

QModelIndex TKVEditForm::selectedNode() const
{
    return EditGamesTreeView->selectedNode();
}

TGameEntry *TKVEditForm::selectedEntry() const
{
    return m_tree->entry(selectedNode());
}

IconContext TKVEditForm::iconContext(const QModelIndex &parent) const
{
    // Relative icon files are found beside the list file that the entry is in.
    IconContext context;
    const TGameList *list = m_tree->listOf(parent);
    if (list && !list->ListDir.isEmpty())
        context.currentDir = list->ListDir;
    else if (m_services.catalogue)
        context.currentDir = m_services.catalogue->programDir();
    if (m_services.catalogue) {
        context.prompter = &m_services.catalogue->prompter();
        context.owner = m_services.catalogue->mainForm();
    }
    context.source = m_services.iconSource;
    return context;
}

void TKVEditForm::setPropertyControlsEnabled(bool enabled)
{
    for (QWidget *control : std::as_const(m_propertyControls))
        control->setEnabled(enabled);
    MenuRemoveSelectedEntry->setEnabled(enabled);
    PopupMenuRemoveSelectedEntry->setEnabled(enabled);
}

void TKVEditForm::EditGamesTreeViewChange()
{
    // Filling the controls must not write back into the entry: their change handlers
    // are detached meanwhile. The picker writes the location on purpose (below).
    const QSignalBlocker file(FileEdit);
    const QSignalBlocker name(NameEdit);
    const QSignalBlocker parameters(ParameterEdit);

    TGameEntry *entry = selectedEntry();
    if (!entry) {
        setPropertyControlsEnabled(false);
        FileEdit->clear();
        NameEdit->clear();
        ParameterEdit->clear();
        // An empty file lists the single index "0" and empties both previews.
        Picker->showLocation(QString());
        GuessNameCheck->setChecked(true);
        return;
    }
    setPropertyControlsEnabled(true);
    FileEdit->setText(entry->FileName);
    NameEdit->setText(entry->Name);
    // A relative icon file is found beside the list file that holds the entry.
    Picker->setBaseDirectory(iconContext(selectedNode().parent()).currentDir);
    // The picker composes the location again and writes it into the entry, so that a
    // location without an index gets ",0".
    Picker->showLocation(entry->IconLocation);
    if (const auto *game = dynamic_cast<const TGame *>(entry)) {
        ParameterEdit->setText(game->GameParams);
        ParameterEdit->setEnabled(true);
        ParameterLabel->setEnabled(true);
    } else {
        // A category has no parameters; the field keeps whatever it showed.
        ParameterEdit->setEnabled(false);
        ParameterLabel->setEnabled(false);
    }
}

void TKVEditForm::FileEditChange()
{
    TGameEntry *entry = selectedEntry();
    if (!entry)
        return;
    entry->FileName = FileEdit->text();
    // A game's working directory follows its file.
    if (auto *game = dynamic_cast<TGame *>(entry))
        game->GamePath = ExtractDirectory(FileEdit->text());
}

void TKVEditForm::NameEditChange()
{
    TGameEntry *entry = selectedEntry();
    if (!entry)
        return;
    entry->Name = NameEdit->text();
    m_tree->entryChanged(selectedNode());
}

void TKVEditForm::ParameterEditChange()
{
    if (auto *game = dynamic_cast<TGame *>(selectedEntry()))
        game->GameParams = ParameterEdit->text();
}

void TKVEditForm::iconLocationChanged(const QString &location)
{
    const QModelIndex node = selectedNode();
    TGameEntry *entry = m_tree->entry(node);
    if (!entry)
        return;
    entry->IconLocation = location;
    LoadEntryIcons(location, entry->SmallIcon, entry->LargeIcon, iconContext(node.parent()));
    m_tree->entryChanged(node);
}

void TKVEditForm::setPickerFile(const QString &file)
{
    // The same text again changes nothing by itself, yet the file may have changed.
    if (Picker->iconFileText() == file)
        Picker->IconEditChange();
    else
        Picker->setIconFileText(file); // its change event runs IconEditChange
}

void TKVEditForm::FileBrowseButtonClick()
{
    TGameEntry *entry = selectedEntry();
    if (!entry)
        return;
    const bool category = dynamic_cast<TGameList *>(entry) != nullptr;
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

// ---- inserting, removing, moving ----

void TKVEditForm::MenuInsertNewClick(int tag)
{
    const TreePlace place = InsertPlace(*m_tree, selectedNode());
    std::unique_ptr<TGameEntry> entry;
    if (tag == 1) {
        // A list file of its own: two categories writing one file would lose games.
        const TGameList *parent = m_tree->listOf(place.parent);
        const QString name = u"New Category"_s;
        const QString file = parent && m_services.catalogue
                                 ? parent->NewCategoryFileName(name, *WorkingList,
                                                               m_services.catalogue->programDir())
                                 : name + u".ini"_s;
        entry = std::make_unique<TGameList>(name, DefaultCategoryIconLocation.toString(), file);
    } else {
        entry = std::make_unique<TGame>(u"New Game"_s, QString(), QString(), QString(), QString());
    }

    LoadEntryIcons(entry->IconLocation, entry->SmallIcon, entry->LargeIcon,
                   iconContext(place.parent));
    const QModelIndex node = m_tree->insertEntry(place.parent, place.row, std::move(entry));
    // The new node is not selected; it is shown, though.
    if (place.parent.isValid())
        EditGamesTreeView->expand(place.parent);
    EditGamesTreeView->scrollTo(node);
}

void TKVEditForm::MenuRemoveSelectedEntryClick()
{
    const QModelIndex node = selectedNode();
    if (!node.isValid())
        return;
    const QPersistentModelIndex parent = node.parent();
    const QPersistentModelIndex removed = node;
    // Nothing is selected afterwards: the selection goes first, so that no other node
    // is picked while the node disappears.
    EditGamesTreeView->selectNode({});
    m_tree->removeEntry(removed);
    if (parent.isValid() && m_tree->rowCount(parent) == 0)
        EditGamesTreeView->collapse(parent);
}

void TKVEditForm::settle(const QModelIndex &node, const QModelIndex &oldParent)
{
    // The moved node keeps its subtree and stays selected; the node that became its
    // parent is expanded, a category left without children collapsed.
    if (oldParent.isValid() && m_tree->rowCount(oldParent) == 0)
        EditGamesTreeView->collapse(oldParent);
    if (node.parent().isValid())
        EditGamesTreeView->expand(node.parent());
    EditGamesTreeView->selectNode(node);
    EditGamesTreeView->scrollTo(node);
}

void TKVEditForm::MoveButtonClick(int tag)
{
    const QModelIndex node = selectedNode();
    if (!node.isValid())
        return;
    const std::optional<int> to =
        MoveButtonTarget(tag, node.row(), m_tree->rowCount(node.parent()));
    if (!to)
        return;
    const QPersistentModelIndex parent = node.parent();
    settle(m_tree->moveEntry(node, parent, *to), parent);
}

// ---- dragging ----

void TKVEditForm::EditGamesTreeViewMouseDown()
{
    EditGamesTreeView->selectNode({});
}

void TKVEditForm::EditGamesTreeViewDragOver(const QPoint &point)
{
    switch (AutoScrollDirection(point.y(), EditGamesTreeView->viewport()->height())) {
    case AutoScroll::Up:
        ScrollUp = true;
        break;
    case AutoScroll::Down:
        ScrollUp = false;
        break;
    case AutoScroll::None:
        timer_autoscroll->stop();
        return;
    }
    // Running already, it keeps its rhythm while the pointer moves within the zone.
    if (!timer_autoscroll->isActive())
        timer_autoscroll->start();
}

void TKVEditForm::timer_autoscrollTimer()
{
    EditGamesTreeView->verticalScrollBar()->triggerAction(
        ScrollUp ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
}

void TKVEditForm::EditGamesTreeViewEndDrag()
{
    timer_autoscroll->stop();
}

void TKVEditForm::EditGamesTreeViewDragDrop(const QModelIndex &dragged, const QModelIndex &target)
{
    // A category dropped onto itself or into itself, or a drag of no node: nothing.
    const std::optional<TreePlace> place = DropPlace(*m_tree, dragged, target);
    if (!place)
        return;
    const QPersistentModelIndex oldParent = dragged.parent();
    settle(m_tree->moveEntry(dragged, place->parent, place->row), oldParent);
}

// ---- applying ----

void TKVEditForm::ApplyButtonClick()
{
    if (!m_services.catalogue)
        return;
    CatalogueHost &host = *m_services.catalogue;
    // The views refer to the catalogue's entries, which the copy replaces.
    if (m_services.releaseCatalogue)
        m_services.releaseCatalogue();
    host.rootList().Assign(*WorkingList);
    try {
        // No other Kelvaro saves or cleans up the same catalogue meanwhile.
        const std::unique_ptr<CatalogueLock> lock = LockCatalogueForSave(host);
        // Temporaries an earlier killed save left beside the list files are removed only
        // under both locks: another Kelvaro may be saving right now.
        host.rootList().SaveAll(host.programDir(),
                                lock && lock->isLocked() && host.holdsInstanceLock()
                                    ? LeftoverTemporaries::Remove
                                    : LeftoverTemporaries::Keep);
    } catch (...) {
        // The catalogue in memory is the working copy now; the views show it while the
        // error goes to the standard error box. Nothing is read back.
        host.rebuildCategoryBar();
        throw;
    }
    if (m_services.readGameLists)
        m_services.readGameLists();
    else
        ReadGameLists(host);
}

void TKVEditForm::OKButtonClick()
{
    // An error while applying ends this handler before the dialog closes.
    ApplyButtonClick();
    close();
}

void TKVEditForm::CancelButtonClick()
{
    close();
}
