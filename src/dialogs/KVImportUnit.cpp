#include "dialogs/KVImportUnit.h"

#include "catalogue/CatalogueIO.h"
#include "catalogue/EntryIcons.h"
#include "catalogue/GameClasses.h"
#include "importers/InstalledGamesScan.h"
#include "platform/Prompter.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int GameRole = Qt::UserRole + 1;   // the index into the found games
constexpr int PathRole = Qt::UserRole + 2;   // a category's indexes from the root
constexpr int SourceRole = Qt::UserRole + 3; // a branch's GameSource

// A game of the tree: its icon is read when the row is first drawn, not for every game
// found.
class GameItem : public QTreeWidgetItem
{
public:
    GameItem(QTreeWidgetItem *parent, InstalledGame game)
        : QTreeWidgetItem(parent), game(std::move(game))
    {}

    QVariant data(int column, int role) const override
    {
        if (column == 0 && role == Qt::DecorationRole) {
            if (!m_loaded) {
                m_loaded = true;
                LoadEntryIcons(game.iconLocation, m_icon, m_icon, IconContext{});
            }
            return QIcon(QPixmap::fromImage(m_icon.image()));
        }
        return QTreeWidgetItem::data(column, role);
    }

    InstalledGame game;

private:
    mutable bool m_loaded = false;
    mutable TIcon m_icon;
};

void addCategories(QComboBox &combo, const TGameList &list, const QList<int> &path, int depth)
{
    if (depth > 10)
        return;
    for (int i = 0; i < list.Count(); ++i) {
        const auto *category = dynamic_cast<const TGameList *>(list.Items(i));
        if (!category)
            continue;
        const QList<int> categoryPath = path + QList<int>{i};
        combo.addItem(QString(depth * 4, u' ') + category->Name, QVariant::fromValue(categoryPath));
        addCategories(combo, *category, categoryPath, depth + 1);
    }
}

} // namespace

TKVImportForm::TKVImportForm(Prompter &prompter, Services services, QWidget *parent)
    : QDialog(parent), m_prompter(prompter), m_services(std::move(services))
{
    setObjectName(u"KVImportForm"_s);
    setWindowTitle(u"Import Installed Games"_s);
    setModal(true);
    resize(560, 520);

    auto *layout = new QVBoxLayout(this);
    auto *scanRow = new QHBoxLayout;
    StatusLabel = new QLabel(this);
    ScanProgress = new QProgressBar(this);
    ScanProgress->setObjectName(u"ScanProgress"_s);
    CancelScanButton = new QPushButton(u"Cancel"_s, this);
    CancelScanButton->setObjectName(u"CancelScanButton"_s);
    scanRow->addWidget(ScanProgress, 1);
    scanRow->addWidget(CancelScanButton);
    layout->addWidget(StatusLabel);
    layout->addLayout(scanRow);

    auto *filterRow = new QHBoxLayout;
    FilterEdit = new QLineEdit(this);
    FilterEdit->setObjectName(u"FilterEdit"_s);
    auto *filterLabel = new QLabel(u"&Filter:"_s, this);
    filterLabel->setBuddy(FilterEdit);
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(FilterEdit, 1);
    layout->addLayout(filterRow);

    GamesTree = new QTreeWidget(this);
    GamesTree->setObjectName(u"GamesTree"_s);
    GamesTree->setHeaderLabels({u"Name"_s, u"From"_s});
    GamesTree->setUniformRowHeights(true);
    GamesTree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(GamesTree, 1);

    auto *where = new QGroupBox(u"Add them"_s, this);
    auto *grid = new QGridLayout(where);
    PerSourceRadio = new QRadioButton(u"&One category per source in:"_s, where);
    PerSourceParentCombo = new QComboBox(where);
    OneCategoryRadio = new QRadioButton(u"&All into the category:"_s, where);
    OneCategoryCombo = new QComboBox(where);
    PerSourceRadio->setChecked(true);
    grid->addWidget(PerSourceRadio, 0, 0);
    grid->addWidget(PerSourceParentCombo, 0, 1);
    grid->addWidget(OneCategoryRadio, 1, 0);
    grid->addWidget(OneCategoryCombo, 1, 1);
    grid->setColumnStretch(1, 1);
    layout->addWidget(where);

    // Below the choices, on the left of the dialog's buttons: made after the tree, so
    // that the filter's Tab leads into the list.
    auto *bottomRow = new QHBoxLayout;
    AddPrefixButton = new QPushButton(u"Add &Wine Prefix..."_s, this);
    AddPrefixButton->setObjectName(u"AddPrefixButton"_s);
    AddPrefixButton->setToolTip(u"Search the Start Menu of another Wine prefix too"_s);
    AddPrefixButton->setAutoDefault(false);
    bottomRow->addWidget(AddPrefixButton);
    bottomRow->addStretch(1);
    auto *buttons = new QDialogButtonBox(this);
    ImportButton = buttons->addButton(u"&Import"_s, QDialogButtonBox::AcceptRole);
    ImportButton->setObjectName(u"ImportButton"_s);
    ImportButton->setDefault(true);
    CloseButton = buttons->addButton(u"Close"_s, QDialogButtonBox::RejectRole);
    CloseButton->setObjectName(u"CloseButton"_s);
    bottomRow->addWidget(buttons);
    layout->addLayout(bottomRow);

    connect(CancelScanButton, &QPushButton::clicked, this, [this] { CancelScanButtonClick(); });
    connect(FilterEdit, &QLineEdit::textChanged, this, [this] { FilterEditChange(); });
    connect(AddPrefixButton, &QPushButton::clicked, this, [this] { AddPrefixButtonClick(); });
    connect(ImportButton, &QPushButton::clicked, this, [this] { ImportButtonClick(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { CloseButtonClick(); });
    connect(GamesTree, &QTreeWidget::itemChanged, this, [this] { updateImportButton(); });
    connect(OneCategoryRadio, &QRadioButton::toggled, this, [this] { updateImportButton(); });
}

TKVImportForm::~TKVImportForm() = default;

bool TKVImportForm::scanRunning() const
{
    return m_scan && m_scan->isRunning();
}

void TKVImportForm::showEvent(QShowEvent *event)
{
    // The clear button's picture is looked up in the icon theme, which takes longer
    // than the rest of the window; the window is made at start-up but seldom shown.
    FilterEdit->setClearButtonEnabled(true);
    QDialog::showEvent(event);
    FormShow();
}

void TKVImportForm::done(int result)
{
    if (m_scan)
        m_scan->cancel();
    if (m_prefixScan)
        m_prefixScan->cancel();
    QDialog::done(result);
}

void TKVImportForm::fillCategoryCombos()
{
    PerSourceParentCombo->clear();
    OneCategoryCombo->clear();
    PerSourceParentCombo->addItem(u"(the root list)"_s, QVariant::fromValue(QList<int>()));
    if (m_services.catalogue) {
        addCategories(*PerSourceParentCombo, m_services.catalogue->rootList(), {}, 0);
        addCategories(*OneCategoryCombo, m_services.catalogue->rootList(), {}, 0);
    }
    OneCategoryRadio->setEnabled(OneCategoryCombo->count() > 0);
    if (OneCategoryCombo->count() == 0)
        PerSourceRadio->setChecked(true);
}

void TKVImportForm::FormShow()
{
    // Every showing scans anew: the launchers may have installed games meanwhile.
    m_scan.reset();
    m_prefixScan.reset();
    AddPrefixButton->setEnabled(true);
    GamesTree->clear();
    FilterEdit->clear();
    m_found = 0;
    fillCategoryCombos();
    m_inCatalogue =
        m_services.catalogue ? CatalogueIndex(m_services.catalogue->rootList()) : CatalogueIndex();
    m_scan = std::make_unique<InstalledGamesScan>(
        scanPlaces(), QList<GameSource>(AllGameSources.begin(), AllGameSources.end()));
    connect(m_scan.get(), &InstalledGamesScan::sourceRead, this,
            [this](const SourceScan &scan, int done, int total) { sourceRead(scan, done, total); });
    connect(m_scan.get(), &InstalledGamesScan::finished, this,
            [this](bool cancelled) { scanFinished(cancelled); });
    StatusLabel->setText(u"Looking for installed games..."_s);
    ScanProgress->setRange(0, int(m_scan->sources().size()));
    ScanProgress->setValue(0);
    CancelScanButton->setEnabled(true);
    updateImportButton();
    // The user can narrow the list while it fills.
    FilterEdit->setFocus();
    m_scan->start();
}

void TKVImportForm::sourceRead(const SourceScan &scan, int done, int total)
{
    ScanProgress->setValue(done);
    StatusLabel->setText(
        u"Looking for installed games... (%1 of %2 sources)"_s.arg(done).arg(total));
    addGames(scan);
}

ScanPlaces TKVImportForm::scanPlaces() const
{
    ScanPlaces places =
        m_services.places.home.isEmpty() ? ScanPlaces::fromEnvironment() : m_services.places;
    for (const QString &prefix : m_addedPrefixes) {
        if (!places.winePrefixes.contains(prefix))
            places.winePrefixes.append(prefix);
    }
    return places;
}

QTreeWidgetItem *TKVImportForm::branchOf(GameSource source) const
{
    for (int i = 0; i < GamesTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *branch = GamesTree->topLevelItem(i);
        const QVariant shown = branch->data(0, SourceRole);
        if (shown.isValid() && shown.toInt() == int(source))
            return branch;
    }
    return nullptr;
}

void TKVImportForm::addGames(const SourceScan &scan)
{
    // A launcher that is not installed is passed over quietly.
    if (scan.games.isEmpty() && scan.problemLine().isEmpty())
        return;
    const QSignalBlocker blocker(GamesTree);
    // The games of a Wine prefix the user added join those of the other prefixes.
    QTreeWidgetItem *branch = branchOf(scan.source);
    if (!branch) {
        branch = new QTreeWidgetItem(GamesTree);
        branch->setData(0, SourceRole, int(scan.source));
        branch->setFlags(Qt::ItemIsEnabled);
    }
    if (!scan.problemLine().isEmpty()) {
        auto *problem = new QTreeWidgetItem(branch);
        problem->setText(0, u"Could not read: "_s + scan.problemLine());
        problem->setToolTip(0, scan.problems.join(u'\n'));
        problem->setFlags(Qt::NoItemFlags);
    }
    for (const InstalledGame &game : scan.games) {
        auto *item = new GameItem(branch, game);
        item->setText(0, game.name);
        const bool held = m_inCatalogue.contains(game);
        item->setText(1, held ? u"already in the catalogue"_s : game.origin);
        item->setToolTip(1, game.origin);
        item->setFlags(held ? Qt::ItemIsUserCheckable
                            : Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(0, held ? Qt::Unchecked : Qt::Checked);
        ++m_found;
    }
    int games = 0;
    for (int i = 0; i < branch->childCount(); ++i)
        games += dynamic_cast<GameItem *>(branch->child(i)) ? 1 : 0;
    branch->setText(0, u"%1 (%2)"_s.arg(SourceName(scan.source)).arg(games));
    branch->setExpanded(true);
    FilterEditChange();
    updateImportButton();
}

void TKVImportForm::scanFinished(bool cancelled)
{
    CancelScanButton->setEnabled(false);
    ScanProgress->setValue(ScanProgress->maximum());
    StatusLabel->setText(cancelled ? u"Stopped: %1 games found so far."_s.arg(m_found)
                                   : u"%1 games found."_s.arg(m_found));
}

void TKVImportForm::AddPrefixButtonClick()
{
    const QString chosen = m_prompter.chooseFolder(this, u"Add Wine Prefix"_s, QDir::homePath());
    if (chosen.isEmpty())
        return;
    const QString prefix = QDir::cleanPath(QDir(chosen).absolutePath());
    const QString shown = QDir::toNativeSeparators(prefix);
    if (!QFileInfo(prefix + u"/drive_c"_s).isDir()) {
        m_prompter.message(this, u"Import Installed Games"_s,
                           u"%1 is not a Wine prefix: it has no drive_c folder."_s.arg(shown),
                           Prompter::Icon::Warning);
        return;
    }
    // The same folder under another name (a link, a trailing slash) is the same prefix.
    const QString canonical = QFileInfo(prefix).canonicalFilePath();
    for (const QString &searched : scanPlaces().winePrefixes) {
        if (QFileInfo(searched).canonicalFilePath() == canonical) {
            m_prompter.message(this, u"Import Installed Games"_s,
                               u"%1 is searched already."_s.arg(shown),
                               Prompter::Icon::Information);
            return;
        }
    }
    m_addedPrefixes.append(prefix);

    ScanPlaces places = scanPlaces();
    places.winePrefixes = {prefix};
    m_prefixScan =
        std::make_unique<InstalledGamesScan>(places, QList<GameSource>{GameSource::Wine});
    connect(m_prefixScan.get(), &InstalledGamesScan::sourceRead, this,
            [this, shown](const SourceScan &scan, int, int) {
                const int before = m_found;
                addGames(scan);
                FilterEditChange();
                updateImportButton();
                StatusLabel->setText(u"%1 games found in %2; %3 in all."_s.arg(m_found - before)
                                         .arg(shown)
                                         .arg(m_found));
            });
    connect(m_prefixScan.get(), &InstalledGamesScan::finished, this,
            [this] { AddPrefixButton->setEnabled(true); });
    // One prefix is searched at a time.
    AddPrefixButton->setEnabled(false);
    m_prefixScan->start();
}

void TKVImportForm::CancelScanButtonClick()
{
    if (m_scan)
        m_scan->cancel();
}

void TKVImportForm::FilterEditChange()
{
    const QString text = FilterEdit->text().trimmed();
    for (int i = 0; i < GamesTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *branch = GamesTree->topLevelItem(i);
        for (int j = 0; j < branch->childCount(); ++j) {
            QTreeWidgetItem *item = branch->child(j);
            if (dynamic_cast<GameItem *>(item))
                item->setHidden(!text.isEmpty() &&
                                !item->text(0).contains(text, Qt::CaseInsensitive));
        }
    }
}

QList<InstalledGame> TKVImportForm::checkedGames() const
{
    QList<InstalledGame> games;
    for (int i = 0; i < GamesTree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *branch = GamesTree->topLevelItem(i);
        for (int j = 0; j < branch->childCount(); ++j) {
            const auto *item = dynamic_cast<const GameItem *>(branch->child(j));
            if (item && !item->isDisabled() && item->checkState(0) == Qt::Checked)
                games.append(item->game);
        }
    }
    return games;
}

void TKVImportForm::updateImportButton()
{
    ImportButton->setEnabled(m_services.catalogue && !checkedGames().isEmpty());
}

void TKVImportForm::ImportButtonClick()
{
    if (!m_services.catalogue)
        return;
    const QList<InstalledGame> games = checkedGames();
    if (games.isEmpty())
        return;
    ImportTarget target;
    QComboBox *combo = PerSourceParentCombo;
    if (OneCategoryRadio->isChecked()) {
        target.mode = ImportTarget::Mode::OneCategory;
        combo = OneCategoryCombo;
    }
    target.parent = combo->currentData().value<QList<int>>();
    const ImportOutcome outcome = ImportGames(*m_services.catalogue, games, target);
    if (!outcome.saved) {
        m_prompter.message(
            this, u"Import Installed Games"_s,
            u"The games were not imported: %1\nNo list file was changed."_s.arg(outcome.error),
            Prompter::Icon::Warning);
        return;
    }
    if (m_services.readGameLists)
        m_services.readGameLists();
    else
        ReadGameLists(*m_services.catalogue);
    if (m_services.showCategory)
        m_services.showCategory(outcome.firstCategory);
    accept();
}

void TKVImportForm::CloseButtonClick()
{
    reject();
}
