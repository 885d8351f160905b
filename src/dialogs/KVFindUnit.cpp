#include "dialogs/KVFindUnit.h"

#include "catalogue/GameClasses.h"
#include "mainwindow/CategoryBar.h"
#include "widgets/HandlerGuard.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The rows of the results: the game's icon and name, and where it is.
class FindResultsModel : public QAbstractTableModel
{
public:
    FindResultsModel(const GameSearchIndex &index, QObject *parent)
        : QAbstractTableModel(parent), m_index(index)
    {}

    void setHits(std::vector<GameSearchIndex::Hit> hits)
    {
        beginResetModel();
        m_hits = std::move(hits);
        endResetModel();
    }

    const GameSearchIndex::Game *gameAt(int row) const
    {
        if (row < 0 || row >= rowCount())
            return nullptr;
        return &m_index.game(m_hits[static_cast<size_t>(row)].game);
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_hits.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : 2;
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const GameSearchIndex::Game *found = gameAt(index.row());
        if (!found || index.column() > 1)
            return {};
        if (index.column() == 0) {
            switch (role) {
            case Qt::DisplayRole:
            case Qt::ToolTipRole:
                return found->game->Name;
            case Qt::DecorationRole:
                // Decoded when the row is first drawn: only the rows on screen read icons.
                return LazyEntryIcon(*found->game);
            default:
                return {};
            }
        }
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
            return {};
        const QString path = m_index.categoryPath(*found);
        if (m_index.depth(*found) < 2)
            return path;
        // The main window shows the root list and the top-level categories only: say
        // where else the game is to be found.
        if (role == Qt::ToolTipRole)
            return u"In %1, which only the notification-area menu shows"_s.arg(path);
        return u"%1 (notification-area menu)"_s.arg(path);
    }

private:
    const GameSearchIndex &m_index;
    std::vector<GameSearchIndex::Hit> m_hits;
};

TKVFindForm::TKVFindForm(Prompter &prompter, Services services, QWidget *parent)
    : QDialog(parent), m_prompter(prompter), m_services(std::move(services)),
      m_model(new FindResultsModel(m_index, this))
{
    setObjectName(u"KVFindForm"_s);
    setWindowTitle(u"Find Game"_s);
    setModal(false);
    resize(520, 340);

    auto *layout = new QVBoxLayout(this);
    FindGameEdit = new QLineEdit(this);
    FindGameEdit->setObjectName(u"FindGameEdit"_s);
    FindGameEdit->setPlaceholderText(u"Type part of a game's name"_s);
    FindGameEdit->setClearButtonEnabled(true);
    FindGameEdit->installEventFilter(this);
    layout->addWidget(FindGameEdit);

    // A table rather than a tree: it lays out a hundred thousand rows of one height
    // without visiting each.
    FindGameResults = new QTableView(this);
    FindGameResults->setObjectName(u"FindGameResults"_s);
    FindGameResults->setModel(m_model);
    FindGameResults->setShowGrid(false);
    FindGameResults->setWordWrap(false);
    FindGameResults->setCornerButtonEnabled(false);
    FindGameResults->setSelectionMode(QAbstractItemView::SingleSelection);
    FindGameResults->setSelectionBehavior(QAbstractItemView::SelectRows);
    FindGameResults->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FindGameResults->setTextElideMode(Qt::ElideRight);
    FindGameResults->setIconSize(QSize(16, 16));
    FindGameResults->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Typing goes on in the field whatever is clicked in the list.
    FindGameResults->setFocusPolicy(Qt::NoFocus);
    // The name and the category path share the width.
    FindGameResults->horizontalHeader()->hide();
    FindGameResults->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    QHeaderView *rows = FindGameResults->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(std::max(fontMetrics().height(), 16) + 4);
    layout->addWidget(FindGameResults, 1);

    FindGameHint = new QLabel(this);
    FindGameHint->setObjectName(u"FindGameHint"_s);
    FindGameHint->setWordWrap(true);
    layout->addWidget(FindGameHint);

    connect(FindGameEdit, &QLineEdit::textChanged, this,
            Guarded(m_prompter, [this] { FindGameEditChange(); }));
    connect(FindGameResults, &QAbstractItemView::doubleClicked, this,
            Guarded(m_prompter, [this] { StartSelectedGame(); }));
    connect(FindGameResults->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { updateHint(); });
    updateHint();
}

TKVFindForm::~TKVFindForm() = default;

void TKVFindForm::FindGameOpen()
{
    m_opened = true;
    if (!m_indexBuilt && m_services.catalogue)
        buildIndex();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    FindGameEdit->setFocus();
    FindGameEdit->selectAll();
    // Becoming active takes the selection away again: it is made anew then.
    m_selectAllOnActivation = !isActiveWindow();
}

bool TKVFindForm::event(QEvent *event)
{
    const bool result = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate && m_selectAllOnActivation) {
        m_selectAllOnActivation = false;
        FindGameEdit->selectAll();
    }
    return result;
}

void TKVFindForm::FindGameEditChange()
{
    search();
}

void TKVFindForm::search()
{
    m_model->setHits(m_index.search(FindGameEdit->text()));
    if (m_model->rowCount() > 0)
        FindGameResults->setCurrentIndex(m_model->index(0, 0));
    FindGameResults->scrollToTop();
    updateHint();
}

void TKVFindForm::updateHint()
{
    const int count = m_model->rowCount();
    QString hint;
    if (FindGameEdit->text().trimmed().isEmpty())
        hint = u"Type part of a game's name, its category or its file name."_s;
    else if (count == 0)
        hint = u"No game matches."_s;
    else if (const int row = selectedRow(); row >= 0 && !canShowInMainWindow(row))
        hint = u"Enter starts the game. Its category is shown only in the notification-area "
               u"menu."_s;
    else
        hint = u"Enter starts the game, Ctrl+Enter shows it in the main window."_s;
    FindGameHint->setText(hint);
}

void TKVFindForm::StartSelectedGame()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    TGame *game = resultGame(row);
    TGameList *list = resultList(row);
    hide();
    if (m_services.startGame)
        m_services.startGame(game, list);
}

void TKVFindForm::ShowSelectedGame()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    if (!canShowInMainWindow(row)) {
        QApplication::beep();
        return;
    }
    TGame *game = resultGame(row);
    TGameList *list = resultList(row);
    hide();
    if (m_services.showGame)
        m_services.showGame(game, list);
}

void TKVFindForm::catalogueReleased()
{
    m_model->setHits({});
    m_index.clear();
    m_indexBuilt = false;
    updateHint();
}

void TKVFindForm::catalogueRebuilt()
{
    if (!m_services.catalogue || !m_opened)
        return;
    if (isVisible()) {
        buildIndex();
        return;
    }
    // Closed, the window is ready for its next opening: the index is built once the
    // program is idle, after the window that changed the catalogue has shown it.
    QTimer::singleShot(0, this, Guarded(m_prompter, [this] {
                           if (!m_indexBuilt && m_services.catalogue)
                               buildIndex();
                       }));
}

void TKVFindForm::buildIndex()
{
    m_index.build(*m_services.catalogue);
    m_indexBuilt = true;
    search();
}

int TKVFindForm::resultCount() const
{
    return m_model->rowCount();
}

TGame *TKVFindForm::resultGame(int row) const
{
    const GameSearchIndex::Game *found = m_model->gameAt(row);
    return found ? found->game : nullptr;
}

TGameList *TKVFindForm::resultList(int row) const
{
    const GameSearchIndex::Game *found = m_model->gameAt(row);
    return found ? found->list : nullptr;
}

int TKVFindForm::selectedRow() const
{
    const QModelIndexList rows = FindGameResults->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

bool TKVFindForm::canShowInMainWindow(int row) const
{
    const GameSearchIndex::Game *found = m_model->gameAt(row);
    return found && m_index.depth(*found) < 2;
}

bool TKVFindForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != FindGameEdit || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // The list moves; the focus stays in the field.
        QApplication::sendEvent(FindGameResults, event);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        RunGuarded(m_prompter, [&] {
            if (key->modifiers() & Qt::ControlModifier)
                ShowSelectedGame();
            else
                StartSelectedGame();
        });
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}
