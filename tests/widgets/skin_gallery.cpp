// Not a test: draws the main window, three of its menus, the Add Entry dialog and a
// dialog of every kind of control in each skin into "<directory>/<Skin>.png", for
// looking at skins while making them.
//
//   skin_gallery <directory> [skin ...]
//
// Run it on the offscreen platform; without skin names it draws all of them.

#include "app/Startup.h"
#include "editors/KVAddUnit.h"
#include "mainwindow/CategoryBar.h"
#include "mainwindow/GameListView.h"
#include "mainwindow/KVMainUnit.h"
#include "settings/SkinSwitcher.h"
#include "support/FakePrompter.h"
#include "support/FakeShellLauncher.h"
#include "support/SkinShowcase.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

QImage menuPicture(QMenu *menu, QAction *active)
{
    menu->popup(QPoint(0, 0));
    menu->setActiveAction(active);
    QImage image = menu->grab().toImage();
    menu->hide();
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: skin_gallery <directory> [skin ...]\n", stderr);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    QStringList names;
    for (int i = 2; i < argc; ++i)
        names << QString::fromLocal8Bit(argv[i]);
    if (names.isEmpty())
        names = TSkinSwitcher::menuOrder();

    QTemporaryDir dir;
    const QString programDir = dir.path() + u'/';
    if (!WriteShowcaseCatalogue(programDir))
        return 1;
    FakePrompter prompter;
    StartupOptions options;
    options.programDir = programDir;
    options.exitApplication = [](int) {};
    FakeShellLauncher launcher;
    KelvaroProgram program(prompter, launcher, options);
    program.start();
    TKVMainForm &form = *program.mainForm();
    form.resize(300, 420);
    form.GameListView->selectRow(2);
    TKVAddForm &add = *program.addForm();
    add.prepareForShow();
    add.show();
    SkinShowcase showcase;
    showcase.show();

    for (const QString &name : names) {
        // As the "&Skin" submenu switches.
        if (!form.KVSkin->setSkin(name)) {
            std::fprintf(stderr, "no skin %s\n", qPrintable(name));
            continue;
        }
        QCoreApplication::processEvents();
        // The second category button under the mouse.
        if (QToolButton *hovered = form.GameCatToolbar->buttonWidget(1))
            hovered->setAttribute(Qt::WA_UnderMouse, true);
        const QImage window = form.grab().toImage();
        const QImage action = menuPicture(form.MenuAction, form.MenuInfo);
        const QImage view = menuPicture(form.MenuView, form.MenuViewDetails);
        const QImage popup = menuPicture(form.TrayMenu, form.TrayQuit);
        const QImage dialog = showcase.grab().toImage();
        const QImage addEntry = add.grab().toImage();

        const int menusWidth = std::max({action.width(), view.width(), popup.width()});
        const int gap = 12;
        QImage sheet(
            window.width() + menusWidth + dialog.width() + addEntry.width() + 5 * gap,
            std::max({window.height(), action.height() + view.height() + popup.height() + 2 * gap,
                      dialog.height(), addEntry.height()}) +
                2 * gap,
            QImage::Format_RGB32);
        sheet.fill(QColor(0x80, 0x80, 0x80));
        QPainter painter(&sheet);
        painter.drawImage(gap, gap, window);
        const int menusX = window.width() + 2 * gap;
        painter.drawImage(menusX, gap, action);
        painter.drawImage(menusX, action.height() + 2 * gap, view);
        painter.drawImage(menusX, action.height() + view.height() + 3 * gap, popup);
        painter.drawImage(menusX + menusWidth + gap, gap, dialog);
        painter.drawImage(menusX + menusWidth + dialog.width() + 2 * gap, gap, addEntry);
        painter.end();
        sheet.save(QDir(out).filePath(name + u".png"_s));
        if (QToolButton *hovered = form.GameCatToolbar->buttonWidget(1))
            hovered->setAttribute(Qt::WA_UnderMouse, false);
    }
    return 0;
}
