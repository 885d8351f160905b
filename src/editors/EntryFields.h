#pragma once

#include <QColor>
#include <QList>
#include <QString>

class Prompter;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

// What the two list editors (Add Entry and Edit Gamelists) share about the fields of
// one entry.

// The entry's file with its "..." button, its name and its parameters, each under its
// label, added to `layout` in that order.
struct EntryFields
{
    QLabel *fileLabel;
    QLineEdit *fileEdit;
    QPushButton *fileBrowseButton;
    QLabel *nameLabel;
    QLineEdit *nameEdit;
    QLabel *parameterLabel;
    QLineEdit *parameterEdit;
};
EntryFields CreateEntryFields(QVBoxLayout *layout, QWidget *parent);

// The "..." button beside a file field.
QPushButton *CreateBrowseButton(const QString &objectName, QWidget *parent);

// What the file's "..." button asks for: a program to open for a game, a list file to
// save for a category (starting from `current`). The chosen file with native
// separators; empty when the user cancelled.
QString BrowseEntryFile(Prompter &prompter, QWidget *owner, bool category, const QString &current);

// The name guessed from a file: its last component without the extension.
QString GuessEntryName(const QString &file);

// The list colours on the editors' text fields; an invalid colour keeps the field's own.
void TakeListColors(const QList<QLineEdit *> &edits, const QColor &base, const QColor &text);
