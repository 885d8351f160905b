#include "widgets/WidgetPrompter.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

QMessageBox::Icon boxIcon(Prompter::Icon icon)
{
    switch (icon) {
    case Prompter::Icon::Information:
        return QMessageBox::Information;
    case Prompter::Icon::Warning:
        return QMessageBox::Warning;
    case Prompter::Icon::Critical:
        return QMessageBox::Critical;
    case Prompter::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// While it lives, a key answers the box only when it goes down and comes up again while
// the box is shown: it acts as its release comes. A key held down since before the box
// came up, or one whose release never came (a program that pressed it for the user and
// ended), repeats into whatever window has the focus: as presses marked as repeats, or
// as pairs of a release and a press of one timestamp, which Qt does not always mark.
// Without this, such a key would answer the box the moment it appeared, unseen.
class FreshKeysOnly : public QObject
{
public:
    explicit FreshKeysOnly(QWidget *box) : m_box(box) { qApp->installEventFilter(this); }
    ~FreshKeysOnly() override { qApp->removeEventFilter(this); }
    FreshKeysOnly(const FreshKeysOnly &) = delete;
    FreshKeysOnly &operator=(const FreshKeysOnly &) = delete;

protected:
    bool eventFilter(QObject *target, QEvent *event) override
    {
        if (m_replaying ||
            (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
            return false;
        auto *widget = qobject_cast<QWidget *>(target);
        if (!widget || widget->window() != m_box)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Ctrl+C copies the text: no answer.
        if (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
            return false;
        if (event->type() == QEvent::KeyPress) {
            const bool repeat = key->isAutoRepeat() || (key->key() == m_lastRelease.key &&
                                                        key->timestamp() == m_lastRelease.time);
            if (!repeat && !m_down.contains(key->key()))
                m_down.append(key->key());
            return true;
        }
        m_lastRelease = {key->key(), key->timestamp()};
        if (key->isAutoRepeat() || !m_down.removeOne(key->key()))
            return true;
        // The key went down and up in the box: it acts now, as it would have on its press.
        QKeyEvent press(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
        m_replaying = true;
        QCoreApplication::sendEvent(widget, &press);
        m_replaying = false;
        return false;
    }

private:
    QWidget *m_box;
    QList<int> m_down; // keys that went down while the box was shown
    struct
    {
        int key = 0;
        quint64 time = 0;
    } m_lastRelease;
    bool m_replaying = false;
};

// A box with the given buttons and its text shown exactly as given, never as markup,
// cut where it would not fit on the screen.
int runBox(QObject *owner, QMessageBox::Icon icon, const QString &caption, const QString &text,
           QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    QWidget *parent = WidgetPrompter::parentFor(owner);
    QMessageBox box(icon, caption, QString(), buttons, parent);
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QString shown =
        WidgetPrompter::fittedText(WidgetPrompter::displayText(text), QFontMetrics(box.font()),
                                   screen ? screen->availableGeometry().size() : QSize(640, 480));
    if (shown.contains(u'\t')) {
        box.setTextFormat(Qt::RichText);
        box.setText(WidgetPrompter::tabbedText(shown));
    } else {
        box.setTextFormat(Qt::PlainText);
        box.setText(shown);
    }
    box.setDefaultButton(defaultButton);
    const FreshKeysOnly keys(&box);
    return box.exec();
}

// A message nobody will see as a box: one line on the standard error stream.
void logUnattended(const QString &caption, const QString &text)
{
    QString line = WidgetPrompter::displayText(text);
    line.replace(u'\n', u' ');
    std::fprintf(stderr, "Kelvaro: %s: %s\n", qUtf8Printable(caption),
                 qUtf8Printable(line.left(4096)));
}

} // namespace

void CloseModalWindows()
{
    // A window that stays up when asked to close is asked once only.
    QList<QWidget *> asked;
    while (QWidget *modal = QApplication::activeModalWidget()) {
        if (asked.contains(modal))
            break;
        asked.append(modal);
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    }
}

QString WidgetPrompter::displayText(const QString &text)
{
    QString result = text;
    result.replace(u"\n\r"_s, u"\n"_s);
    result.replace(u"\r\n"_s, u"\n"_s);
    result.replace(u'\r', u'\n');
    return result;
}

QString WidgetPrompter::fittedText(const QString &text, const QFontMetrics &metrics,
                                   const QSize &screen)
{
    // A box wraps its text at most this wide (the width Qt's message box takes), and
    // keeps room for its title bar, margins and buttons below the text.
    const int rowWidth = std::clamp(screen.width() - 480, 100, 1000);
    const int maxRows = std::max(4, (screen.height() - 200) / std::max(1, metrics.lineSpacing()));
    // Wrapping at blanks leaves rows partly empty: a row is counted as 3/4 of its width.
    const int usableRow = rowWidth * 3 / 4;
    const int lineWidth = std::min(MaxRowsPerLine, maxRows) * usableRow;
    const QString ellipsis(QChar(0x2026));

    QStringList lines = text.split(u'\n');
    QList<int> rows;
    rows.reserve(lines.size());
    for (QString &line : lines) {
        // A line far too long to measure is first cut in its middle: no character is
        // narrower than a pixel.
        if (line.size() > lineWidth) {
            qsizetype head = lineWidth / 2;
            qsizetype tail = line.size() - lineWidth / 2;
            if (line.at(head - 1).isHighSurrogate())
                --head;
            if (line.at(tail).isLowSurrogate())
                ++tail;
            line = line.left(head) + ellipsis + line.mid(tail);
        }
        if (metrics.horizontalAdvance(line) > lineWidth)
            line = metrics.elidedText(line, Qt::ElideMiddle, lineWidth);
        rows.append(std::max(1, (metrics.horizontalAdvance(line) + usableRow - 1) / usableRow));
    }

    // Lines beyond what the screen holds give way to one line of "…" before the last.
    int total = 0;
    for (int count : std::as_const(rows))
        total += count;
    if (total <= maxRows)
        return lines.join(u'\n');
    const int lastRows = rows.last();
    QStringList kept;
    int used = 0;
    for (qsizetype i = 0; i + 1 < lines.size() && used + rows[i] + 1 + lastRows <= maxRows; ++i) {
        kept.append(lines[i]);
        used += rows[i];
    }
    kept.append(ellipsis);
    if (used + 1 + lastRows <= maxRows)
        kept.append(lines.last());
    return kept.join(u'\n');
}

QString WidgetPrompter::tabbedText(const QString &text)
{
    QStringList lines = text.split(u'\n');
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    QString html = u"<table cellspacing=\"0\" cellpadding=\"0\">"_s;
    for (const QString &line : std::as_const(lines)) {
        const qsizetype tab = line.indexOf(u'\t');
        html += u"<tr>"_s;
        if (tab < 0) {
            html += u"<td colspan=\"2\" style=\"white-space:pre\">"_s + line.toHtmlEscaped() +
                    u"</td>"_s;
        } else {
            qsizetype value = tab;
            while (value < line.size() && line[value] == u'\t')
                ++value;
            html += u"<td style=\"white-space:pre\">"_s + line.left(tab).toHtmlEscaped() +
                    u"</td><td style=\"white-space:pre-wrap; padding-left:12px\">"_s +
                    line.mid(value).toHtmlEscaped() + u"</td>"_s;
        }
        html += u"</tr>"_s;
    }
    return html + u"</table>"_s;
}

QWidget *WidgetPrompter::parentFor(QObject *owner)
{
    auto *widget = qobject_cast<QWidget *>(owner);
    if (!widget || !widget->isVisible() || widget->isMinimized())
        return nullptr;
    return widget->window();
}

void WidgetPrompter::message(QObject *owner, const QString &caption, const QString &text, Icon icon)
{
    if (m_unattended) {
        logUnattended(caption, text);
        return;
    }
    runBox(owner, boxIcon(icon), caption, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool WidgetPrompter::question(QObject *owner, const QString &caption, const QString &text)
{
    if (m_unattended) {
        logUnattended(caption, text);
        return false;
    }
    return runBox(owner, QMessageBox::NoIcon, caption, text, QMessageBox::Yes | QMessageBox::No,
                  QMessageBox::Yes) == QMessageBox::Yes;
}

QWidget *WidgetPrompter::errorBoxOwner(QWidget *activeWindow, QWidget *mainWindow)
{
    if (activeWindow && activeWindow->isVisible() && activeWindow->windowType() != Qt::Popup)
        return activeWindow;
    return mainWindow;
}

void WidgetPrompter::showError(const QString &text)
{
    if (m_unattended) {
        logUnattended(u"Kelvaro"_s, text);
        return;
    }
    runBox(errorBoxOwner(QApplication::activeWindow(), m_mainWindow), QMessageBox::Critical,
           u"Kelvaro"_s, text, QMessageBox::Ok, QMessageBox::Ok);
}

QString WidgetPrompter::openFile(QObject *owner, const QString &caption, const QString &filter,
                                 const QString &fileName)
{
    if (m_unattended)
        return {};
    return QFileDialog::getOpenFileName(parentFor(owner), caption, fileName, filter);
}

QString WidgetPrompter::chooseFolder(QObject *owner, const QString &caption, const QString &folder)
{
    if (m_unattended)
        return {};
    return QFileDialog::getExistingDirectory(parentFor(owner), caption, folder);
}

QString WidgetPrompter::defaultSuffix(const QString &filter)
{
    // "Ini files (*.ini);;..." gives "ini"; a first choice of several patterns or of
    // any file gives none.
    static const QRegularExpression onePattern(u"^[^;]*\\(\\*\\.([^ *?;()]+)\\)"_s);
    const QRegularExpressionMatch match = onePattern.match(filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString WidgetPrompter::saveFile(QObject *owner, const QString &caption, const QString &filter,
                                 const QString &fileName)
{
    if (m_unattended)
        return {};
    QFileDialog dialog(parentFor(owner), caption, fileName, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name typed without extension gets the first choice's one.
    dialog.setDefaultSuffix(defaultSuffix(filter));
    // Choosing an existing file is no reason to ask here: the caller knows what an
    // existing file means to it (a list file that exists is used, not replaced).
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

std::optional<QColor> WidgetPrompter::chooseColor(QObject *owner, const QColor &initial)
{
    if (m_unattended)
        return std::nullopt;
    const QColor chosen = QColorDialog::getColor(initial, parentFor(owner));
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}
