#pragma once

#include <QList>
#include <QToolButton>
#include <QWidget>

class QAction;
class QActionGroup;
class QMenu;

// How many buttons of the given widths, laid out from the left with `spacing` between
// them, stand on a bar `available` pixels wide: all of them when they fit; otherwise
// as many as fit beside the overflow button (`overflowWidth`, after one more spacing)
// at the bar's right end, which then offers the others. Never negative.
int CategoryButtonsThatFit(const QList<int> &widths, int available, int spacing, int overflowWidth);

// The overflow button at the right end of the category bar. It shows as pressed while
// the pressed category button is one of those it offers, and its tool tip then names
// that category, so that the shown category can always be told from the bar.
class CategoryOverflowButton : public QToolButton
{
    Q_OBJECT

public:
    explicit CategoryOverflowButton(QWidget *parent = nullptr);

    bool offersPressedButton() const { return m_offersPressed; }
    // `caption`: the pressed category's caption as it stands, when it is offered here.
    void setOffersPressedButton(bool offers, const QString &caption = QString());

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_offersPressed = false;
};

// The buttons of the category bar, one per action, laid out from the left in one row
// as high as the strip. The buttons that do not fit at the current width are hidden
// and offered in the menu of the overflow button at the right end; its menu items
// trigger the same actions as the buttons (a checkable action toggles as its button
// would) and show which one is pressed.
//
// Keyboard: the strip is one stop of the Tab order, on its pressed button when that is
// on the bar; Left and Right (Home, End) move between the buttons on the bar and the
// overflow button; Space or Enter clicks the button that has the focus, and opens the
// overflow menu on the overflow button (Down opens it too).
//
// The layout is made once per event loop pass however many buttons were added, so a
// bar of hundreds of categories is rebuilt at the cost of one layout.
class CategoryStrip : public QWidget
{
    Q_OBJECT

public:
    explicit CategoryStrip(QWidget *parent = nullptr);

    // Appends a button for the action (text: the action's iconText).
    void addButton(QAction *action);
    // Removes the button of the action, if there is one.
    void removeButton(QAction *action);
    void clear();

    QToolButton *buttonFor(const QAction *action) const;
    int buttonCount() const { return static_cast<int>(m_buttons.size()); }
    // How many buttons, from the first, stand on the bar; the rest are in the menu.
    int shownButtonCount();
    CategoryOverflowButton *overflowButton() const { return m_overflow; }
    QMenu *overflowMenu() const { return m_menu; }
    // Lays the buttons out now if anything changed since the last layout.
    void ensureLaidOut();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void scheduleLayout();
    void layOut();
    void fillMenu();
    // The buttons on the bar, then the overflow button when it is shown: the places
    // that the arrow keys move between.
    QList<QToolButton *> keyboardStops() const;
    // A button was pressed or released: the overflow button's look and the Tab stop.
    void pressedChanged();
    // Gives Tab focus to one place of the strip only: the pressed button when it is on
    // the bar, else the focused one, else the first.
    void updateTabStop();

    QList<QToolButton *> m_buttons;
    QList<int> m_widths; // size hints of m_buttons; empty entries (-1) not measured yet
    CategoryOverflowButton *m_overflow;
    QMenu *m_menu;
    QActionGroup *m_menuGroup; // the menu's items: radio items, as the buttons are
    int m_shown = 0;
    bool m_layoutPending = false;
    bool m_restoreFocus = false;
};
