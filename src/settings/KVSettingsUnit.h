#pragma once

#include <QColor>
#include <QDialog>
#include <QIcon>
#include <QString>

#include <functional>

struct KelvaroSettings;
class ColorSample;
class IconPicker;
class IconSource;
class Prompter;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TKVAddForm;

// The Settings dialog: shows the main window's settings fields each time it opens,
// changes nothing while it is open, and on "OK" writes the fields, saves them and reads
// them back, which applies them to the main window. Modeless, with a taskbar button of
// its own; not owned by the main window. Closing only hides it.
class TKVSettingsForm : public QDialog
{
    Q_OBJECT

public:
    // What the dialog needs of the program around it.
    struct Services
    {
        // The main window's settings fields; nullptr: the dialog shows and stores
        // nothing.
        KelvaroSettings *settings = nullptr;
        // The main window's SaveSettings and LoadSettings.
        std::function<void()> saveSettings;
        std::function<void()> loadSettings;
        // The Add Entry window, whose edit fields take the new colours on "OK" while it
        // is visible; it must outlive this dialog.
        TKVAddForm *addForm = nullptr;
        // Shown by the icon preview while the icon file text is empty.
        QIcon mainWindowIcon;
        // The directory a relative icon file is found in, as the notification-area
        // icon finds it (the program directory).
        QString iconBaseDirectory;
        // Where the icon picker takes icons from; nullptr: the shared extractor.
        IconSource *iconSource = nullptr;
    };

    TKVSettingsForm(Prompter &prompter, Services services, QWidget *parent = nullptr);
    ~TKVSettingsForm() override;

    Prompter &prompter() const { return m_prompter; }

    // The colour the colour dialog opens on: the one last confirmed in it during this
    // run, by either button; black before the first.
    QColor colorDialogColor() const { return m_lastColor; }

    // Handlers
    void FormShow();
    void OKButtonClick();
    void CancelButtonClick();
    void DefaultButtonClick();
    void TextColorBrowseButtonClick();
    void BGColorBrowseButtonClick();
    void ATrayCheckClick();

    // Controls
    QGroupBox *StartGroupBox = nullptr;
    QRadioButton *NormalRadio = nullptr;
    QRadioButton *MinimizedRadio = nullptr;
    QRadioButton *TrayRadio = nullptr;
    QGroupBox *GeneralGroupBox = nullptr;
    QCheckBox *DisableCMSGSCheck = nullptr;
    QCheckBox *ATrayCheck = nullptr;
    QGroupBox *ListGroupBox = nullptr;
    QCheckBox *AutoSortCheck = nullptr;
    QCheckBox *WrapCheck = nullptr;
    QLabel *IconViewLabel = nullptr;
    QRadioButton *RowsRadio = nullptr;
    QRadioButton *ColumnsRadio = nullptr;
    QLabel *TextLabel = nullptr;
    ColorSample *TextColorShape = nullptr;
    QPushButton *TextColorBrowseButton = nullptr;
    QLabel *BackgroundLabel = nullptr;
    ColorSample *BGColorShape = nullptr;
    QPushButton *BGColorBrowseButton = nullptr;
    QGroupBox *TrayGroupBox = nullptr;
    QCheckBox *MinToTrayCheck = nullptr;
    QCheckBox *MinTrayQuitCheck = nullptr;
    QCheckBox *SaveWindowPosCheck = nullptr;
    IconPicker *Picker = nullptr; // IconEdit, IconFileBrowseButton, IconIndexCombo, preview
    QPushButton *DefaultButton = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fitToContents();
    void createControls();
    QGroupBox *createStartGroup();
    QGroupBox *createGeneralGroup();
    QGroupBox *createListGroup();
    QGroupBox *createTrayGroup();
    QLayout *createButtonRow();
    void chooseColor(ColorSample &sample);
    template <typename Handler> void connectGuarded(QPushButton *button, Handler handler);

    Prompter &m_prompter;
    Services m_services;
    QColor m_lastColor = Qt::black;
    QButtonGroup *m_startModes = nullptr;
    QButtonGroup *m_arrangements = nullptr;
};
