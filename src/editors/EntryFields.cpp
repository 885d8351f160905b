#include "editors/EntryFields.h"

#include "catalogue/PathHelpers.h"
#include "platform/Prompter.h"
#include "widgets/ListPalette.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString ProgramFilter = u"Program files (*.bat *.exe *.com *.cmd);;All Files (*)"_s;
const QString ListFileFilter = u"Ini files (*.ini)"_s;

QLineEdit *lineEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

QLabel *label(const QString &name, const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *result = new QLabel(text, parent);
    result->setObjectName(name);
    result->setBuddy(buddy);
    return result;
}

} // namespace

QPushButton *CreateBrowseButton(const QString &objectName, QWidget *parent)
{
    auto *button = new QPushButton(u"..."_s, parent);
    button->setObjectName(objectName);
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(u"..."_s) + 20);
    return button;
}

EntryFields CreateEntryFields(QVBoxLayout *layout, QWidget *parent)
{
    EntryFields fields{};
    fields.fileEdit = lineEdit(u"FileEdit"_s, parent);
    fields.fileLabel = label(u"FileLabel"_s, u"File:"_s, fields.fileEdit, parent);
    fields.fileBrowseButton = CreateBrowseButton(u"FileBrowseButton"_s, parent);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(fields.fileEdit, 1);
    fileRow->addWidget(fields.fileBrowseButton);
    layout->addWidget(fields.fileLabel);
    layout->addLayout(fileRow);
    layout->addSpacing(4);

    fields.nameEdit = lineEdit(u"NameEdit"_s, parent);
    fields.nameLabel = label(u"NameLabel"_s, u"Name:"_s, fields.nameEdit, parent);
    layout->addWidget(fields.nameLabel);
    layout->addWidget(fields.nameEdit);
    layout->addSpacing(4);

    fields.parameterEdit = lineEdit(u"ParameterEdit"_s, parent);
    fields.parameterLabel =
        label(u"ParameterLabel"_s, u"Parameters:"_s, fields.parameterEdit, parent);
    layout->addWidget(fields.parameterLabel);
    layout->addWidget(fields.parameterEdit);
    layout->addSpacing(4);
    return fields;
}

QString BrowseEntryFile(Prompter &prompter, QWidget *owner, bool category, const QString &current)
{
    const QString chosen = category ? prompter.saveFile(owner, QString(), ListFileFilter, current)
                                    : prompter.openFile(owner, QString(), ProgramFilter);
    return chosen.isEmpty() ? QString() : QDir::toNativeSeparators(chosen);
}

QString GuessEntryName(const QString &file)
{
    return RemoveExtension(ExtractFilePart(file));
}

void TakeListColors(const QList<QLineEdit *> &edits, const QColor &base, const QColor &text)
{
    for (QLineEdit *edit : edits) {
        QPalette palette = edit->palette();
        SetListPalette(palette, base, text);
        edit->setPalette(palette);
    }
}
