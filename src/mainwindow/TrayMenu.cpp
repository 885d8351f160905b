#include "mainwindow/TrayMenu.h"

#include "catalogue/GameClasses.h"
#include "mainwindow/CategoryBar.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Property of a submenu that still waits for its entries.
constexpr char PendingProperty[] = "kelvaroPendingList";

// The entries [first, last) of a list, to be shown in a menu of at most `pageSize`
// items.
struct TrayRange
{
    TGameList *list;
    qsizetype first;
    qsizetype last;
    int pageSize;
};

void fillItems(QMenu &parent, const TrayRange &range, const TrayStartFunction &start, bool atTop);

// Fills a submenu the first time it is about to open.
void fillOnFirstShow(QMenu *submenu, const TrayRange &range, TrayStartFunction start)
{
    submenu->setProperty(PendingProperty, true);
    QObject::connect(
        submenu, &QMenu::aboutToShow, submenu,
        [submenu, range, start = std::move(start)] {
            if (!submenu->property(PendingProperty).toBool())
                return;
            submenu->setProperty(PendingProperty, false);
            fillItems(*submenu, range, start, false);
        },
        Qt::DirectConnection);
}

// The item of one entry: a game's starts it, a category's opens its submenu.
QAction *entryItem(QMenu &parent, TGameList &list, TGameEntry *entry,
                   const TrayStartFunction &start, int pageSize)
{
    QAction *item = nullptr;
    if (auto *category = dynamic_cast<TGameList *>(entry)) {
        auto *submenu = new QMenu(&parent);
        fillOnFirstShow(submenu, {category, 0, category->Count(), pageSize}, start);
        item = submenu->menuAction();
    } else {
        item = new QAction(&parent);
        if (auto *game = dynamic_cast<TGame *>(entry)) {
            QObject::connect(item, &QAction::triggered, &parent, [game, holder = &list, start] {
                if (start)
                    start(game, holder);
            });
        }
    }
    item->setText(TrayCaption(entry->Name));
    item->setIcon(LazyEntryIcon(*entry));
    return item;
}

void fillItems(QMenu &parent, const TrayRange &range, const TrayStartFunction &start, bool atTop)
{
    // The entries are read as they are when the menu opens; a list that lost entries
    // since (it is rebuilt after every change) shows what it still holds.
    const auto &entries = range.list->Entries;
    const qsizetype last = std::min(range.last, static_cast<qsizetype>(entries.size()));
    const qsizetype count = last - range.first;
    const qsizetype pageSize = std::max(range.pageSize, 2);
    // Entries per item: one, or as many as a page (of pages...) holds.
    qsizetype span = 1;
    while (count > span * pageSize)
        span *= pageSize;

    QList<QAction *> items;
    items.reserve(span == 1 ? count : (count + span - 1) / span);
    for (qsizetype first = range.first; first < last; first += span) {
        if (span == 1) {
            items.append(
                entryItem(parent, *range.list, entries[first].get(), start, range.pageSize));
            continue;
        }
        const qsizetype end = std::min(first + span, last);
        auto *page = new QMenu(&parent);
        page->setTitle(TrayCaption(entries[first]->Name) + u" \u2013 "_s +
                       TrayCaption(entries[end - 1]->Name));
        fillOnFirstShow(page, {range.list, first, end, range.pageSize}, start);
        items.append(page->menuAction());
    }
    // At the top level the items go before the items already there; a submenu holds
    // nothing else, so appending is the same and cheaper.
    parent.insertActions(atTop ? parent.actions().value(0, nullptr) : nullptr, items);
}

// Esc gives the field the text in force back; Enter accepts the text and closes the
// menu. The key is the field's alone: the menu would otherwise take an Enter that the
// field passed on and highlight its first item (a second Enter starting that game).
class TrayFieldWatcher : public QObject
{
public:
    TrayFieldWatcher(QMenu &menu, QLineEdit &field, std::function<QString()> current,
                     std::function<void(const QString &)> accept)
        : QObject(&field), m_menu(menu), m_field(field), m_current(std::move(current)),
          m_accept(std::move(accept))
    {
        field.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape && m_current) {
            // The menu still closes; the text it accepts on the way is the old one.
            m_field.setText(m_current());
            return false;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            acceptText();
            m_menu.hide();
            return true;
        }
        return false;
    }

public:
    void acceptText()
    {
        if (m_accept)
            m_accept(m_field.text());
    }

private:
    QMenu &m_menu;
    QLineEdit &m_field;
    std::function<QString()> m_current;
    std::function<void(const QString &)> m_accept;
};

} // namespace

void WatchTrayParametersField(QMenu &menu, QLineEdit &field, std::function<QString()> current,
                              std::function<void(const QString &)> accept)
{
    auto *watcher = new TrayFieldWatcher(menu, field, std::move(current), std::move(accept));
    QObject::connect(&field, &QLineEdit::editingFinished, watcher,
                     [watcher] { watcher->acceptText(); });
    // A menu hides before it triggers the item that was clicked, so a game clicked
    // after typing starts with the typed text, as after Enter.
    QObject::connect(&menu, &QMenu::aboutToHide, watcher, [watcher] { watcher->acceptText(); });
}

QString TrayCaption(const QString &name)
{
    QString caption = name;
    caption.replace(u'&', u"&&"_s);
    return caption;
}

void FillTrayMenu(QMenu &parent, TGameList &list, const TrayStartFunction &start, int pageSize)
{
    fillItems(parent, {&list, 0, list.Count(), pageSize}, start, true);
}

void FreeTrayCatalogueItems(QMenu &menu, int fixedItems)
{
    const QList<QAction *> items = menu.actions();
    const qsizetype count = items.size() - fixedItems;
    for (qsizetype i = 0; i < count; ++i) {
        QAction *item = items[i];
        // A submenu owns its item; freeing it frees what it holds.
        if (QMenu *submenu = item->menu(); submenu && submenu->parent() == &menu)
            delete submenu;
        else if (item->parent() == &menu)
            delete item;
        else
            menu.removeAction(item);
    }
}
