#pragma once

#include <QDialog>

class Prompter;
class QFrame;
class QLabel;
class QPushButton;
class ShellLauncher;
class TLinkLabel;

// The About box: the product's name, the version and build of the running program, an
// author credit and the libraries its interface is built with, each with its address
// as a link. Modal; created once at start-up and shown again on each "&About".
class TKVAboutForm : public QDialog
{
    Q_OBJECT

public:
    // `versionText` and `buildText` are the main window's VersionText and BuildText.
    TKVAboutForm(Prompter &prompter, ShellLauncher &launcher, const QString &versionText,
                 const QString &buildText, QWidget *parent = nullptr);

    Prompter &prompter() const { return m_prompter; }

    void CloseButtonClick();
    // A link label was clicked: its address is opened with the shell.
    void URLLabelClick(const TLinkLabel *label);

    QFrame *AboutPanel = nullptr;
    QLabel *KVLabel = nullptr;
    QLabel *VersionLabel = nullptr;
    QLabel *AuthorLabel = nullptr;
    QLabel *UsesLabel = nullptr;
    QLabel *QtLabel = nullptr;
    TLinkLabel *QtURLLabel = nullptr;
    QLabel *QtSvgLabel = nullptr;
    TLinkLabel *QtSvgURLLabel = nullptr;
    QLabel *HarfBuzzLabel = nullptr;
    TLinkLabel *HarfBuzzURLLabel = nullptr;
    QPushButton *CloseButton = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormCreate(const QString &versionText, const QString &buildText);
    TLinkLabel *addLink(const QString &objectName, const QString &address);

    Prompter &m_prompter;
    ShellLauncher &m_launcher;
};
