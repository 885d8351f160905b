#include "PopupDriver.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

void waitForPopup(std::function<void(QMenu &)> act, int attemptsLeft)
{
    QTimer::singleShot(attemptsLeft == 300 ? 0 : 10,
                       [act = std::move(act), attemptsLeft]() mutable {
                           auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                           if (!menu || !menu->isVisible()) {
                               if (attemptsLeft > 0)
                                   waitForPopup(std::move(act), attemptsLeft - 1);
                               return;
                           }
                           act(*menu);
                           if (menu->isVisible())
                               menu->close();
                       });
}

} // namespace

void onNextPopup(std::function<void(QMenu &)> act)
{
    // Up to three seconds for the menu to come up.
    waitForPopup(std::move(act), 300);
}

QStringList describeItems(const QMenu &menu)
{
    QStringList result;
    for (const QAction *item : menu.actions())
        result << item->text() + (item->isChecked() ? u" (checked)"_s : QString());
    return result;
}

void clickItem(QMenu &menu, int index)
{
    QAction *item = menu.actions().value(index);
    if (!item)
        return;
    QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(item).center());
}
