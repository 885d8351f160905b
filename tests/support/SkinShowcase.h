#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTreeView;

// A dialog holding one of each kind of control the dialogs are made of, in the
// states a skin must draw: for measuring skins and for looking at them.
class SkinShowcase : public QDialog
{
public:
    explicit SkinShowcase(QWidget *parent = nullptr);

    QGroupBox *group = nullptr;
    QLabel *label = nullptr;
    QLabel *disabledLabel = nullptr;
    QLabel *link = nullptr;
    QLineEdit *edit = nullptr;
    QLineEdit *placeholderEdit = nullptr;
    QComboBox *combo = nullptr;
    QCheckBox *check = nullptr;
    QCheckBox *disabledCheck = nullptr;
    QRadioButton *radio = nullptr;
    QRadioButton *otherRadio = nullptr;
    QTreeView *tree = nullptr;
    QStandardItemModel *treeModel = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QPushButton *disabledButton = nullptr;
};

// Writes a small catalogue with pictures into the directory (a path ending in "/"):
// the root list with games and categories, "Shooters" with games of its own. Returns
// false when a file cannot be written.
bool WriteShowcaseCatalogue(const QString &dir);
