#include "support/SkinShowcase.h"

#include "support/CatalogueFixtures.h"
#include "support/IconFixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

SkinShowcase::SkinShowcase(QWidget *parent) : QDialog(parent)
{
    setObjectName(u"SkinShowcase"_s);
    setWindowTitle(u"Showcase"_s);
    auto *layout = new QVBoxLayout(this);

    group = new QGroupBox(u"List Options"_s, this);
    auto *grid = new QGridLayout(group);
    check = new QCheckBox(u"Auto-sort Gamelists"_s, group);
    check->setChecked(true);
    disabledCheck = new QCheckBox(u"Wrap Text in Icons mode"_s, group);
    disabledCheck->setEnabled(false);
    radio = new QRadioButton(u"Rows"_s, group);
    radio->setChecked(true);
    otherRadio = new QRadioButton(u"Columns"_s, group);
    grid->addWidget(check, 0, 0, 1, 2);
    grid->addWidget(disabledCheck, 1, 0, 1, 2);
    grid->addWidget(radio, 2, 0);
    grid->addWidget(otherRadio, 2, 1);
    layout->addWidget(group);

    auto *fields = new QGridLayout;
    label = new QLabel(u"Name:"_s, this);
    edit = new QLineEdit(u"Half-Life"_s, this);
    disabledLabel = new QLabel(u"Parameters:"_s, this);
    disabledLabel->setEnabled(false);
    placeholderEdit = new QLineEdit(this);
    placeholderEdit->setPlaceholderText(u"Enter Parameters"_s);
    combo = new QComboBox(this);
    combo->addItems({u"0"_s, u"1"_s, u"2"_s});
    link = new QLabel(u"<a href=\"https://example.org/\">example.org</a>"_s, this);
    fields->addWidget(label, 0, 0);
    fields->addWidget(edit, 0, 1);
    fields->addWidget(disabledLabel, 1, 0);
    fields->addWidget(placeholderEdit, 1, 1);
    fields->addWidget(new QLabel(u"Icon Index:"_s, this), 2, 0);
    fields->addWidget(combo, 2, 1);
    fields->addWidget(link, 3, 1);
    layout->addLayout(fields);

    treeModel = new QStandardItemModel(this);
    treeModel->setHorizontalHeaderLabels({u"Catalogue"_s});
    auto *root = new QStandardItem(u"RootList"_s);
    auto *shooters = new QStandardItem(u"Shooters"_s);
    shooters->appendRow(new QStandardItem(u"Doom"_s));
    shooters->appendRow(new QStandardItem(u"Quake"_s));
    root->appendRow(shooters);
    root->appendRow(new QStandardItem(u"Zork"_s));
    treeModel->appendRow(root);
    tree = new QTreeView(this);
    tree->setModel(treeModel);
    tree->expandAll();
    tree->setCurrentIndex(shooters->child(1)->index());
    tree->setMinimumHeight(110);
    layout->addWidget(tree, 1);

    auto *buttons = new QHBoxLayout;
    disabledButton = new QPushButton(u"Defaults"_s, this);
    disabledButton->setEnabled(false);
    okButton = new QPushButton(u"OK"_s, this);
    okButton->setDefault(true);
    cancelButton = new QPushButton(u"Cancel"_s, this);
    buttons->addWidget(disabledButton);
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);
}

bool WriteShowcaseCatalogue(const QString &dir)
{
    using namespace CatalogueFixtures;
    const auto icon = [&](const QString &name, int colour) {
        const QString path = dir + name + u".ico"_s;
        IconFixtures::Image small{16, 16, 32, IconFixtures::distinctColor(colour)};
        IconFixtures::Image large{32, 32, 32, IconFixtures::distinctColor(colour)};
        small.alpha = large.alpha = true;
        return IconFixtures::writeFile(path, IconFixtures::icoFile({small, large})) ? path
                                                                                    : QString();
    };
    QStringList root;
    const QStringList rootGames{u"Abe's Oddysee"_s, u"Grim Fandango"_s, u"Half-Life"_s,
                                u"Monkey Island"_s, u"Zork"_s};
    int colour = 0;
    for (const QString &name : rootGames)
        root += gameSection(name, dir + u"game.exe"_s, dir, {}, icon(name, colour++));
    root += categorySection(u"Shooters"_s, u"Shooters.ini"_s, u"DEFAULTCATICON"_s);
    root += categorySection(u"Racing"_s, u"Racing.ini"_s, u"DEFAULTCATICON"_s);
    root += categorySection(u"Puzzles"_s, u"Puzzles.ini"_s, u"DEFAULTCATICON"_s);
    QStringList shooters;
    for (const QString &name : {u"Doom"_s, u"Quake"_s, u"Unreal"_s})
        shooters += gameSection(name, dir + u"game.exe"_s, dir, {}, icon(name, colour++));
    return writeListFile(dir + u"Kelvaro.ini"_s, root) &&
           writeListFile(dir + u"Shooters.ini"_s, shooters) &&
           writeListFile(dir + u"Racing.ini"_s, gameSection(u"Carmageddon"_s)) &&
           writeListFile(dir + u"Puzzles.ini"_s, {});
}
