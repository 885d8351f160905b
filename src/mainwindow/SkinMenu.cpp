#include "mainwindow/SkinMenu.h"

#include "settings/SkinSwitcher.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

using namespace Qt::StringLiterals;

void FillSkinMenu(QMenu &menu, TSkinSwitcher &switcher)
{
    auto *group = new QActionGroup(&menu);
    for (const QString &name : TSkinSwitcher::menuOrder()) {
        QAction *item = menu.addAction(name);
        item->setObjectName(u"MenuSkin"_s + name);
        item->setCheckable(true);
        item->setChecked(name == switcher.currentName());
        item->setData(name);
        group->addAction(item);
        QObject::connect(item, &QAction::triggered, &switcher,
                         [&switcher, name] { switcher.setSkin(name); });
    }
    QObject::connect(&switcher, &TSkinSwitcher::skinChanged, &menu, [group](const QString &name) {
        for (QAction *item : group->actions())
            item->setChecked(item->data().toString() == name);
    });
}
