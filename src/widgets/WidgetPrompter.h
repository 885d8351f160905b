#pragma once

#include "platform/Prompter.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

class QFontMetrics;

// The program's Prompter: message boxes, questions, file and colour dialogs of Qt
// Widgets. A box is placed over its owner while the owner is on screen; a box without
// an owner, or whose owner is hidden, stands on its own. The standard error box is
// owned by the application's active window, or by the main window when no window is
// active, so that it stands over the window whose command failed.
class WidgetPrompter : public Prompter
{
public:
    // The window that owns the standard error box when no window is active.
    void setMainWindow(QWidget *window) { m_mainWindow = window; }
    // From now on nobody answers: no box or dialog is shown. A message goes to the
    // standard error stream instead, a question is answered No, a dialog cancelled.
    // For the end of the run that the system asked for.
    void setUnattended() { m_unattended = true; }
    bool unattended() const { return m_unattended; }

    void message(QObject *owner, const QString &caption, const QString &text,
                 Icon icon = Icon::None) override;
    bool question(QObject *owner, const QString &caption, const QString &text) override;
    void showError(const QString &text) override;
    QString chooseFolder(QObject *owner, const QString &caption, const QString &folder) override;
    QString openFile(QObject *owner, const QString &caption, const QString &filter,
                     const QString &fileName = {}) override;
    QString saveFile(QObject *owner, const QString &caption, const QString &filter,
                     const QString &fileName = {}) override;
    std::optional<QColor> chooseColor(QObject *owner, const QColor &initial) override;

    // The text as a box shows it: the line breaks of the program's messages (line feed
    // followed by carriage return) and those of other sources become single breaks.
    static QString displayText(const QString &text);
    // The text cut so that a box showing it in this font fits on a screen of that
    // size with its buttons: a line longer than a few rows of the box is elided in its
    // middle ("…"), and lines that would not fit below each other give way to one
    // line of "…" before the last line. Text that fits is returned as it is.
    static QString fittedText(const QString &text, const QFontMetrics &metrics,
                              const QSize &screen);
    static constexpr int MaxRowsPerLine = 4;
    // The extension (without dot) that a save dialog with this filter adds to a name
    // typed without one: that of the first choice when it names exactly one, "*.ext".
    static QString defaultSuffix(const QString &filter);
    // A text of lines whose label and value are separated by tabs (after displayText),
    // as a box shows it: the labels in one column and the values lined up in the next,
    // whatever the font; everything shown as written, never as markup. A line without
    // tabs spans both columns; the break that ends the last line adds no empty line.
    static QString tabbedText(const QString &text);
    // The widget that a box of this owner is placed over, or nullptr.
    static QWidget *parentFor(QObject *owner);
    // The owner of the standard error box: the active window, unless there is none
    // (or it is a pop-up menu, which is gone by the time the box shows), then the
    // main window.
    static QWidget *errorBoxOwner(QWidget *activeWindow, QWidget *mainWindow);

private:
    QPointer<QWidget> m_mainWindow;
    bool m_unattended = false;
};

// Closes every modal window, boxes and dialogs alike, the top one first, as Escape
// would: what opened each goes on as if the user had cancelled it.
void CloseModalWindows();
