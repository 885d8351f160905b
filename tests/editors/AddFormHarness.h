#pragma once

// The Add Entry dialog over a catalogue read from list files in a temporary program
// directory, for the tests of the dialog.

#include "editors/KVAddUnit.h"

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
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace AddFormTest {

using namespace Qt::StringLiterals;
using namespace CatalogueFixtures;
using Kind = FakePrompter::Kind;

inline const QString ProgramFilter = u"Program files (*.bat *.exe *.com *.cmd);;All Files (*)"_s;
inline const QString ListFileFilter = u"Ini files (*.ini)"_s;

// Programs (*.exe) hold three icons, each of its own colour; nothing else has any.
class ProgramIcons : public IconSource
{
public:
    int iconCount(const QString &file) override { return file.endsWith(u".exe"_s) ? 3 : 0; }
    ExtractedIcon extractIcon(const QString &file, int index) override
    {
        ExtractedIcon icon;
        if (iconCount(file) == 0 || index < 0 || index > 2)
            return icon;
        icon.image16 = QImage(16, 16, QImage::Format_ARGB32_Premultiplied);
        icon.image16.fill(QColor::fromHsv(index * 100, 255, 255));
        icon.image32 = QImage(32, 32, QImage::Format_ARGB32_Premultiplied);
        icon.image32.fill(QColor::fromHsv(index * 100, 255, 255));
        return icon;
    }
};

struct Harness
{
    Harness() : host(programDir()), form(host.fakePrompter, services()) {}

    TKVAddForm::Services services()
    {
        TKVAddForm::Services result;
        result.catalogue = &host;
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

    // Kelvaro.ini: Abe, Shooters (Shooters.ini: Doom, Quake), Zork.
    bool writeCatalogue()
    {
        return writeListFile(path(u"Kelvaro.ini"_s), rootSections()) &&
               writeListFile(path(u"Shooters.ini"_s),
                             gameSection(u"Doom"_s) + gameSection(u"Quake"_s));
    }
    QStringList rootSections() const
    {
        return gameSection(u"Abe"_s, path(u"abe.exe"_s)) +
               categorySection(u"Shooters"_s, u"Shooters.ini"_s) +
               gameSection(u"Zork"_s, path(u"zork.exe"_s));
    }

    // Reads the catalogue and shows the dialog, answering its open-file dialog with
    // cancel; the records start empty.
    bool readAndShow()
    {
        if (!writeCatalogue())
            return false;
        ReadGameLists(host);
        form.show();
        if (!QTest::qWaitFor([this] { return !host.fakePrompter.records.isEmpty(); }))
            return false;
        host.fakePrompter.records.clear();
        return true;
    }

    QModelIndex node(const QString &text) const
    {
        const TCatalogueTreeModel &model = form.treeModel();
        for (int i = 0; i < model.nodeCount(); ++i) {
            const QModelIndex index = model.indexAtAbsolute(i);
            if (index.data().toString() == text)
                return index;
        }
        return {};
    }
    void select(const QString &text)
    {
        form.AddGamesTreeView->selectionModel()->setCurrentIndex(
            node(text), QItemSelectionModel::ClearAndSelect);
    }
    QString selectedText() const
    {
        const QModelIndexList selected = form.AddGamesTreeView->selectionModel()->selectedIndexes();
        return selected.isEmpty() ? QString() : selected.first().data().toString();
    }
    QRadioButton *radio(const QString &caption) const
    {
        for (QRadioButton *button : form.findChildren<QRadioButton *>())
            if (button->text() == caption)
                return button;
        return nullptr;
    }

    // The catalogue as read back from the list files.
    QString onDisk() const
    {
        FakeCatalogueHost disk(programDir());
        ReadGameLists(disk);
        return describe(disk.root);
    }

    QTemporaryDir dir;
    ProgramIcons icons;
    FakeCatalogueHost host;
    TKVAddForm form;
    int reads = 0;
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

inline QStringList comboItems(const QComboBox *combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(combo->itemText(i));
    return items;
}

} // namespace AddFormTest
