#pragma once

// The Edit Gamelists dialog over a catalogue read from list files in a temporary
// program directory, for the tests of the dialog.

#include "editors/KVEditUnit.h"

#include "catalogue/CatalogueIO.h"
#include "catalogue/GameClasses.h"
#include "editors/CatalogueTreeModel.h"
#include "editors/CatalogueTreeView.h"
#include "platform/IconExtractor.h"
#include "support/CatalogueFixtures.h"
#include "support/FakePrompter.h"
#include "widgets/IconPicker.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace EditFormTest {

using namespace Qt::StringLiterals;
using namespace CatalogueFixtures;
using Kind = FakePrompter::Kind;

inline const QString ProgramFilter = u"Program files (*.bat *.exe *.com *.cmd);;All Files (*)"_s;
inline const QString ListFileFilter = u"Ini files (*.ini)"_s;

// Programs (*.exe) hold three icons and icon files (*.ico) one, each icon a colour of
// its own (hue from the file name and index); nothing else has any.
class ColourIcons : public IconSource
{
public:
    static QColor colourOf(const QString &file, int index)
    {
        return QColor::fromHsv(int((qHash(file) + uint(index) * 97) % 360), 255, 255);
    }
    int iconCount(const QString &file) override
    {
        if (file.endsWith(u".exe"_s))
            return 3;
        return file.endsWith(u".ico"_s) ? 1 : 0;
    }
    ExtractedIcon extractIcon(const QString &file, int index) override
    {
        ExtractedIcon icon;
        if (index < 0 || index >= iconCount(file))
            return icon;
        icon.image16 = QImage(16, 16, QImage::Format_ARGB32_Premultiplied);
        icon.image16.fill(colourOf(file, index));
        icon.image32 = QImage(32, 32, QImage::Format_ARGB32_Premultiplied);
        icon.image32.fill(colourOf(file, index));
        return icon;
    }
};

// The tree in the form of CatalogueFixtures::describe: "Abe, Shooters[Doom, ...], Zork".
inline QString describeTree(const QAbstractItemModel &model, const QModelIndex &parent = {})
{
    QStringList parts;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex node = model.index(row, 0, parent);
        QString part = node.data().toString();
        if (!(model.flags(node) & Qt::ItemNeverHasChildren))
            part += u'[' + describeTree(model, node) + u']';
        parts.append(part);
    }
    return parts.join(u", "_s);
}

// Where the tree stops mirroring the list: each node at its entry's index, referring
// to that very entry, categories with their own entries below them, the node count and
// the absolute positions agreeing. Empty when it mirrors it.
inline QString mirrorFault(const TCatalogueTreeModel &tree, const TGameList &list,
                           const QModelIndex &parent = {})
{
    if (tree.rowCount(parent) != list.Count())
        return u"%1 rows for %2 entries under '%3'"_s.arg(tree.rowCount(parent))
            .arg(list.Count())
            .arg(parent.data().toString());
    for (int row = 0; row < list.Count(); ++row) {
        const QModelIndex node = tree.index(row, 0, parent);
        TGameEntry *entry = list.Entries[size_t(row)].get();
        if (tree.entry(node) != entry || tree.parentList(node) != &list ||
            node.data().toString() != entry->Name)
            return u"node %1 under '%2' is not '%3'"_s.arg(row).arg(parent.data().toString(),
                                                                    entry->Name);
        if (tree.absoluteIndex(node) < 0 || tree.indexAtAbsolute(tree.absoluteIndex(node)) != node)
            return u"absolute position of '%1'"_s.arg(entry->Name);
        auto *category = dynamic_cast<TGameList *>(entry);
        if (tree.category(node) != category)
            return u"kind of '%1'"_s.arg(entry->Name);
        if (category) {
            const QString below = mirrorFault(tree, *category, node);
            if (!below.isEmpty())
                return below;
        }
    }
    if (!parent.isValid()) {
        int entries = 0;
        const std::function<void(const TGameList &)> count = [&](const TGameList &l) {
            for (const auto &e : l.Entries) {
                ++entries;
                if (const auto *c = dynamic_cast<const TGameList *>(e.get()))
                    count(*c);
            }
        };
        count(list);
        if (tree.nodeCount() != entries)
            return u"%1 nodes for %2 entries"_s.arg(tree.nodeCount()).arg(entries);
    }
    return {};
}

struct Harness
{
    Harness() : host(programDir()), form(host.fakePrompter, services()) {}

    TKVEditForm::Services services()
    {
        TKVEditForm::Services result;
        result.catalogue = &host;
        result.releaseCatalogue = [this] {
            ++releases;
            catalogueAtRelease = describe(host.root);
        };
        result.readGameLists = [this] {
            ++reads;
            ReadGameLists(host);
        };
        result.listColor = [] { return QColor(0, 0, 128); };
        result.listTextColor = [] { return QColor(255, 255, 0); };
        result.iconSource = &icons;
        return result;
    }

    QString programDir() const { return QDir::toNativeSeparators(dir.path() + u'/'); }
    QString path(const QString &name) const { return QDir::toNativeSeparators(dir.filePath(name)); }

    // Kelvaro.ini: Abe, Shooters, Empty, Zork; Shooters.ini: Doom, Classics, Quake;
    // Classics.ini: Wolfenstein; Empty.ini does not exist.
    bool writeCatalogue()
    {
        return writeListFile(path(u"Kelvaro.ini"_s),
                             gameSection(u"Abe"_s, path(u"abe.exe"_s), dir.path() + u"/"_s,
                                         QString(), path(u"abe.exe"_s)) +
                                 categorySection(u"Shooters"_s, u"Shooters.ini"_s) +
                                 categorySection(u"Empty"_s, u"Empty.ini"_s, u"DEFAULTCATICON"_s) +
                                 gameSection(u"Zork"_s, path(u"zork.exe"_s), QString(), u"-fast"_s,
                                             path(u"zork.exe,2"_s))) &&
               writeListFile(path(u"Shooters.ini"_s),
                             gameSection(u"Doom"_s, path(u"doom.exe"_s)) +
                                 categorySection(u"Classics"_s, u"Classics.ini"_s) +
                                 gameSection(u"Quake"_s, path(u"quake.exe"_s))) &&
               writeListFile(path(u"Classics.ini"_s), gameSection(u"Wolfenstein"_s));
    }
    static QString catalogue()
    {
        return u"Abe, Shooters[Doom, Classics[Wolfenstein], Quake], Empty[], Zork"_s;
    }

    // Reads the catalogue and shows the dialog (as a window of its own: tests cannot
    // wait in a modal loop).
    bool readAndShow()
    {
        if (!writeCatalogue())
            return false;
        ReadGameLists(host);
        host.fakePrompter.records.clear();
        form.show();
        return QTest::qWaitForWindowExposed(&form);
    }

    TCatalogueTreeModel &tree() const { return form.treeModel(); }
    QModelIndex node(const QString &text) const
    {
        for (int i = 0; i < tree().nodeCount(); ++i) {
            const QModelIndex index = tree().indexAtAbsolute(i);
            if (index.data().toString() == text)
                return index;
        }
        return {};
    }
    TGameEntry *entry(const QString &text) const { return tree().entry(node(text)); }
    void select(const QString &text) { form.EditGamesTreeView->selectNode(node(text)); }
    QString selectedText() const
    {
        return form.EditGamesTreeView->selectedNode().data().toString();
    }

    QString working() const { return describe(*form.WorkingList); }
    QString shown() const { return describeTree(tree()); }
    QString fault() const { return mirrorFault(tree(), *form.WorkingList); }

    // The catalogue as read back from the list files.
    QString onDisk() const
    {
        FakeCatalogueHost disk(programDir());
        ReadGameLists(disk);
        return describe(disk.root);
    }

    QTemporaryDir dir;
    ColourIcons icons;
    FakeCatalogueHost host;
    TKVEditForm form;
    int releases = 0;
    int reads = 0;
    QString catalogueAtRelease;
};

inline QRect geometryIn(const QWidget *widget, const QWidget *window)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

inline QString previewColour(const QLabel *preview)
{
    const QPixmap pixmap = preview->pixmap();
    if (pixmap.isNull())
        return u"none"_s;
    const QImage image = pixmap.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2).name();
}

inline QString iconColour(const TIcon &icon)
{
    const QImage &image = icon.image();
    if (image.isNull())
        return u"none"_s;
    return image.pixelColor(image.width() / 2, image.height() / 2).name();
}

inline QStringList comboItems(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    return items;
}

} // namespace EditFormTest
