#include "mainwindow/CategoryStrip.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTextDocument>

#include <algorithm>

using namespace Qt::StringLiterals;

int CategoryButtonsThatFit(const QList<int> &widths, int available, int spacing, int overflowWidth)
{
    int total = 0;
    for (qsizetype i = 0; i < widths.size(); ++i)
        total += (i > 0 ? spacing : 0) + widths[i];
    if (total <= available)
        return static_cast<int>(widths.size());

    const int room = available - overflowWidth - spacing;
    int used = 0;
    int count = 0;
    for (const int width : widths) {
        const int next = used + (count > 0 ? spacing : 0) + width;
        if (next > room)
            break;
        used = next;
        ++count;
    }
    return count;
}

// ---- CategoryOverflowButton ----

CategoryOverflowButton::CategoryOverflowButton(QWidget *parent) : QToolButton(parent)
{
    setObjectName(u"CategoryOverflowButton"_s);
    // The chevron that toolbars show for what does not fit.
    setText(u"\u00BB"_s);
    setToolTip(Qt::convertFromPlainText(u"More categories"_s));
    setAccessibleName(u"More categories"_s);
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
}

void CategoryOverflowButton::setOffersPressedButton(bool offers, const QString &caption)
{
    const QString name = offers ? caption : QString();
    const QString tip =
        name.isEmpty() ? u"More categories"_s : u"More categories (shown: %1)"_s.arg(name);
    setToolTip(Qt::convertFromPlainText(tip));
    setAccessibleDescription(name.isEmpty() ? QString() : u"Shown: %1"_s.arg(name));
    if (m_offersPressed == offers)
        return;
    m_offersPressed = offers;
    update();
}

void CategoryOverflowButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // No menu arrow: the chevron says it all, and the button stays narrow.
    option.features &= ~QStyleOptionToolButton::HasMenu;
    if (m_offersPressed && !(option.state & QStyle::State_Sunken))
        option.state |= QStyle::State_On | QStyle::State_Raised;
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
}

// ---- CategoryStrip ----

CategoryStrip::CategoryStrip(QWidget *parent)
    : QWidget(parent), m_overflow(new CategoryOverflowButton(this)), m_menu(new QMenu(this)),
      m_menuGroup(new QActionGroup(m_menu))
{
    setObjectName(u"CategoryStrip"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_menu->setObjectName(u"CategoryOverflowMenu"_s);
    m_menuGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    m_overflow->setMenu(m_menu);
    m_overflow->setFocusPolicy(Qt::NoFocus);
    m_overflow->installEventFilter(this);
    m_overflow->hide();
    connect(m_menu, &QMenu::aboutToShow, this, &CategoryStrip::fillMenu);
}

void CategoryStrip::addButton(QAction *action)
{
    auto *button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIconSize(QSize(16, 16));
    button->setFocusPolicy(Qt::NoFocus);
    button->setDefaultAction(action);
    button->installEventFilter(this);
    button->hide(); // until the layout places it
    connect(action, &QAction::toggled, this, &CategoryStrip::pressedChanged);
    m_buttons.append(button);
    m_widths.append(-1);
    scheduleLayout();
}

void CategoryStrip::removeButton(QAction *action)
{
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i]->defaultAction() == action) {
            disconnect(action, nullptr, this, nullptr);
            delete m_buttons.takeAt(i);
            m_widths.removeAt(i);
            scheduleLayout();
            return;
        }
    }
}

void CategoryStrip::clear()
{
    // A rebuild while the bar has the focus gives it back to the new buttons.
    const QWidget *focus = QApplication::focusWidget();
    m_restoreFocus = m_restoreFocus || (focus && isAncestorOf(focus));
    m_menu->close();
    m_menu->clear();
    for (QToolButton *button : std::exchange(m_buttons, {})) {
        if (QAction *action = button->defaultAction())
            disconnect(action, nullptr, this, nullptr);
        delete button;
    }
    m_widths.clear();
    scheduleLayout();
}

QToolButton *CategoryStrip::buttonFor(const QAction *action) const
{
    for (QToolButton *button : m_buttons) {
        if (button->defaultAction() == action)
            return button;
    }
    return nullptr;
}

int CategoryStrip::shownButtonCount()
{
    ensureLaidOut();
    return m_shown;
}

void CategoryStrip::scheduleLayout()
{
    if (m_layoutPending)
        return;
    m_layoutPending = true;
    // Once, after all the buttons of a rebuild are in.
    QMetaObject::invokeMethod(this, &CategoryStrip::ensureLaidOut, Qt::QueuedConnection);
}

void CategoryStrip::ensureLaidOut()
{
    if (m_layoutPending)
        layOut();
}

void CategoryStrip::layOut()
{
    m_layoutPending = false;
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        if (m_widths[i] < 0)
            m_widths[i] = m_buttons[i]->sizeHint().width();
    }
    const QRect area = contentsRect();
    const int spacing = std::max(0, style()->pixelMetric(QStyle::PM_ToolBarItemSpacing));
    const int overflowWidth = m_overflow->sizeHint().width();
    m_shown = CategoryButtonsThatFit(m_widths, area.width(), spacing, overflowWidth);

    int x = area.left();
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        QToolButton *button = m_buttons[i];
        if (i < m_shown) {
            button->setGeometry(x, area.top(), m_widths[i], area.height());
            button->show();
            x += m_widths[i] + spacing;
        } else {
            button->hide();
        }
    }
    const bool overflows = m_shown < m_buttons.size();
    if (overflows)
        m_overflow->setGeometry(area.right() + 1 - overflowWidth, area.top(), overflowWidth,
                                area.height());
    m_overflow->setVisible(overflows);
    pressedChanged();

    if (m_restoreFocus && isVisible()) {
        m_restoreFocus = false;
        const QList<QToolButton *> stops = keyboardStops();
        const auto stop = std::find_if(stops.cbegin(), stops.cend(), [](const QToolButton *b) {
            return b->focusPolicy() & Qt::TabFocus;
        });
        if (stop != stops.cend())
            (*stop)->setFocus(Qt::OtherFocusReason);
    }
}

void CategoryStrip::fillMenu()
{
    ensureLaidOut();
    m_menu->clear();
    for (qsizetype i = m_shown; i < m_buttons.size(); ++i) {
        QAction *source = m_buttons[i]->defaultAction();
        if (!source)
            continue;
        // The item shows the caption as the button does: iconText keeps a "&" literal.
        QAction *item = m_menu->addAction(source->icon(), source->iconText());
        item->setCheckable(source->isCheckable());
        item->setChecked(source->isChecked());
        m_menuGroup->addAction(item);
        // The button's own action: a click on the item is a click on the button.
        connect(item, &QAction::triggered, source, [source] { source->trigger(); });
    }
}

QList<QToolButton *> CategoryStrip::keyboardStops() const
{
    QList<QToolButton *> stops = m_buttons.first(std::min<qsizetype>(m_shown, m_buttons.size()));
    if (m_overflow->isVisibleTo(this))
        stops.append(m_overflow);
    return stops;
}

void CategoryStrip::pressedChanged()
{
    const QToolButton *hiddenPressed = nullptr;
    for (qsizetype i = m_shown; i < m_buttons.size() && !hiddenPressed; ++i) {
        if (m_buttons[i]->isChecked())
            hiddenPressed = m_buttons[i];
    }
    const QAction *action = hiddenPressed ? hiddenPressed->defaultAction() : nullptr;
    m_overflow->setOffersPressedButton(hiddenPressed != nullptr,
                                       action ? action->text() : QString());
    updateTabStop();
}

void CategoryStrip::updateTabStop()
{
    const QList<QToolButton *> stops = keyboardStops();
    QToolButton *stop = nullptr;
    for (QToolButton *button : stops) {
        if (button != m_overflow && button->isChecked())
            stop = button;
    }
    if (!stop && m_overflow->offersPressedButton() && stops.contains(m_overflow))
        stop = m_overflow;
    if (!stop) {
        auto *focused = qobject_cast<QToolButton *>(QApplication::focusWidget());
        if (focused && stops.contains(focused))
            stop = focused;
    }
    if (!stop && !stops.isEmpty())
        stop = stops.first();
    for (QToolButton *button : m_buttons)
        button->setFocusPolicy(button == stop ? Qt::TabFocus : Qt::NoFocus);
    m_overflow->setFocusPolicy(m_overflow == stop ? Qt::TabFocus : Qt::NoFocus);
}

bool CategoryStrip::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *button = qobject_cast<QToolButton *>(watched);
    const QList<QToolButton *> stops = keyboardStops();
    const qsizetype at = stops.indexOf(button);
    if (!button || at < 0)
        return QWidget::eventFilter(watched, event);

    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return QWidget::eventFilter(watched, event);
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    qsizetype target = -1;
    switch (key->key()) {
    case Qt::Key_Left:
        target = rightToLeft ? at + 1 : at - 1;
        break;
    case Qt::Key_Right:
        target = rightToLeft ? at - 1 : at + 1;
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = stops.size() - 1;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (button == m_overflow)
            m_overflow->showMenu();
        else
            button->click();
        return true;
    case Qt::Key_Down:
        if (button == m_overflow)
            m_overflow->showMenu();
        return true;
    case Qt::Key_Up:
        // The bar is one row: Up and Down do not leave it as they would leave a button.
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
    if (target >= 0 && target < stops.size()) {
        stops[target]->setFocus(Qt::TabFocusReason);
        updateTabStop();
    }
    return true;
}

QSize CategoryStrip::sizeHint() const
{
    return minimumSizeHint();
}

QSize CategoryStrip::minimumSizeHint() const
{
    // As narrow as the overflow button: the bar never makes the window wider, however
    // many categories it holds.
    const QSize overflow = m_overflow->sizeHint();
    int height = overflow.height();
    if (!m_buttons.isEmpty())
        height = std::max(height, m_buttons.first()->sizeHint().height());
    return QSize(overflow.width(), height);
}

bool CategoryStrip::event(QEvent *event)
{
    if (event->type() == QEvent::Show)
        ensureLaidOut();
    return QWidget::event(event);
}

void CategoryStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void CategoryStrip::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
        std::fill(m_widths.begin(), m_widths.end(), -1);
        scheduleLayout();
    }
}
