#include "widgets/WidgetPrompter.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QWidget>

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

// A box with the given buttons and its text shown exactly as given, never as markup.
int runBox(QObject *owner, QMessageBox::Icon icon, const QString &caption, const QString &text,
           QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, caption, QString(), buttons, WidgetPrompter::parentFor(owner));
    const QString shown = WidgetPrompter::displayText(text);
    if (shown.contains(u'\t')) {
        box.setTextFormat(Qt::RichText);
        box.setText(WidgetPrompter::tabbedText(shown));
    } else {
        box.setTextFormat(Qt::PlainText);
        box.setText(shown);
    }
    box.setDefaultButton(defaultButton);
    return box.exec();
}

} // namespace

QString WidgetPrompter::displayText(const QString &text)
{
    QString result = text;
    result.replace(u"\n\r"_s, u"\n"_s);
    result.replace(u"\r\n"_s, u"\n"_s);
    result.replace(u'\r', u'\n');
    return result;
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
    runBox(owner, boxIcon(icon), caption, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool WidgetPrompter::question(QObject *owner, const QString &caption, const QString &text)
{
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
    runBox(errorBoxOwner(QApplication::activeWindow(), m_mainWindow), QMessageBox::Critical,
           u"Kelvaro"_s, text, QMessageBox::Ok, QMessageBox::Ok);
}

QString WidgetPrompter::openFile(QObject *owner, const QString &caption, const QString &filter,
                                 const QString &fileName)
{
    return QFileDialog::getOpenFileName(parentFor(owner), caption, fileName, filter);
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
    const QColor chosen = QColorDialog::getColor(initial, parentFor(owner));
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}
