#include "settings/KVSettingsUnit.h"

#include "editors/KVAddUnit.h"
#include "platform/Prompter.h"
#include "settings/SettingsTable.h"
#include "widgets/ColorSample.h"
#include "widgets/HandlerGuard.h"
#include "widgets/IconPicker.h"
#include "widgets/MenuIcons.h"
#include "widgets/WindowPlace.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int ClientWidth = 513;
constexpr int ClientHeight = 311;

// The start modes and arrangements by their ids in the button groups.
constexpr int NormalId = 0;
constexpr int MinimizedId = 1;
constexpr int TrayId = 2;
constexpr int RowsId = 0;
constexpr int ColumnsId = 1;

template <typename Control>
Control *named(const QString &name, const QString &caption, QWidget *parent)
{
    auto *control = new Control(caption, parent);
    control->setObjectName(name);
    return control;
}

QGroupBox *groupBox(const QString &name, const QString &caption, QWidget *parent)
{
    return named<QGroupBox>(name, caption, parent);
}

// The inside of a group box: close to its frame, so that the four groups and the
// buttons fit into the dialog's fixed size.
template <typename Layout> Layout *groupLayout(QGroupBox *box)
{
    auto *layout = new Layout(box);
    layout->setContentsMargins(8, 2, 8, 4);
    layout->setSpacing(2);
    return layout;
}

QPushButton *browseButton(const QString &name, QWidget *parent)
{
    auto *button = named<QPushButton>(name, u"..."_s, parent);
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(u"..."_s) + 20);
    return button;
}

int onOff(const QCheckBox *check)
{
    return check->isChecked() ? 1 : 0;
}

} // namespace

TKVSettingsForm::TKVSettingsForm(Prompter &prompter, Services services, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_prompter(prompter), m_services(std::move(services))
{
    // FormCreate: the window icon is the picture of "&Settings".
    setObjectName(u"KVSettingsForm"_s);
    SetWindowPlacement(*this, WindowPlacement::CentredAlways);
    setWindowTitle(u"Settings"_s);
    setWindowIcon(MenuIcon(MenuPicture::Settings));
    setModal(false);
    createControls();
    fitToContents();
}

TKVSettingsForm::~TKVSettingsForm() = default;

template <typename Handler>
void TKVSettingsForm::connectGuarded(QPushButton *button, Handler handler)
{
    connect(button, &QPushButton::clicked, this,
            Guarded(m_prompter, [this, handler] { (this->*handler)(); }));
}

void TKVSettingsForm::createControls()
{
    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    auto *left = new QVBoxLayout;
    left->setSpacing(4);
    left->addWidget(createStartGroup());
    left->addWidget(createGeneralGroup());
    top->addLayout(left);
    top->addWidget(createListGroup(), 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 6);
    layout->setSpacing(4);
    layout->addLayout(top);
    layout->addWidget(createTrayGroup());
    layout->addStretch(1);
    layout->addLayout(createButtonRow());

    // The tick of "Always Display Tray Icon" changing, by the user or by the dialog
    // itself; setting the tick it already has is no change.
    connect(ATrayCheck, &QCheckBox::toggled, this,
            Guarded(m_prompter, [this] { ATrayCheckClick(); }));
    connectGuarded(TextColorBrowseButton, &TKVSettingsForm::TextColorBrowseButtonClick);
    connectGuarded(BGColorBrowseButton, &TKVSettingsForm::BGColorBrowseButtonClick);
    connectGuarded(DefaultButton, &TKVSettingsForm::DefaultButtonClick);
    connectGuarded(OKButton, &TKVSettingsForm::OKButtonClick);
    connectGuarded(CancelButton, &TKVSettingsForm::CancelButtonClick);
}

QGroupBox *TKVSettingsForm::createStartGroup()
{
    StartGroupBox = groupBox(u"StartGroupBox"_s, u"Start Options"_s, this);
    NormalRadio = named<QRadioButton>(u"NormalRadio"_s, u"Start Normal"_s, StartGroupBox);
    MinimizedRadio = named<QRadioButton>(u"MinimizedRadio"_s, u"Start Minimized"_s, StartGroupBox);
    TrayRadio = named<QRadioButton>(u"TrayRadio"_s, u"Start in Notification Area"_s, StartGroupBox);
    m_startModes = new QButtonGroup(this);
    m_startModes->addButton(NormalRadio, NormalId);
    m_startModes->addButton(MinimizedRadio, MinimizedId);
    m_startModes->addButton(TrayRadio, TrayId);
    NormalRadio->setChecked(true);

    auto *layout = groupLayout<QVBoxLayout>(StartGroupBox);
    for (QRadioButton *radio : {NormalRadio, MinimizedRadio, TrayRadio})
        layout->addWidget(radio);
    return StartGroupBox;
}

QGroupBox *TKVSettingsForm::createGeneralGroup()
{
    GeneralGroupBox = groupBox(u"GeneralGroupBox"_s, u"General Options"_s, this);
    DisableCMSGSCheck = named<QCheckBox>(u"DisableCMSGSCheck"_s, u"Disable Confirmation Messages"_s,
                                         GeneralGroupBox);
    ATrayCheck = named<QCheckBox>(u"ATrayCheck"_s, u"Always Display Tray Icon"_s, GeneralGroupBox);

    auto *layout = groupLayout<QVBoxLayout>(GeneralGroupBox);
    layout->addWidget(DisableCMSGSCheck);
    layout->addWidget(ATrayCheck);
    return GeneralGroupBox;
}

QGroupBox *TKVSettingsForm::createListGroup()
{
    ListGroupBox = groupBox(u"ListGroupBox"_s, u"List Options"_s, this);
    AutoSortCheck = named<QCheckBox>(u"AutoSortCheck"_s, u"Auto-sort Gamelists"_s, ListGroupBox);
    WrapCheck = named<QCheckBox>(u"WrapCheck"_s, u"Wrap Text in Icons mode"_s, ListGroupBox);
    IconViewLabel = named<QLabel>(u"IconViewLabel"_s, u"Sort Icons by:"_s, ListGroupBox);
    RowsRadio = named<QRadioButton>(u"RowsRadio"_s, u"Rows"_s, ListGroupBox);
    ColumnsRadio = named<QRadioButton>(u"ColumnsRadio"_s, u"Columns"_s, ListGroupBox);
    m_arrangements = new QButtonGroup(this);
    m_arrangements->addButton(RowsRadio, RowsId);
    m_arrangements->addButton(ColumnsRadio, ColumnsId);
    RowsRadio->setChecked(true);

    TextLabel = named<QLabel>(u"TextLabel"_s, u"Text Color"_s, ListGroupBox);
    TextColorShape = new ColorSample(ListGroupBox);
    TextColorShape->setObjectName(u"TextColorShape"_s);
    TextColorBrowseButton = browseButton(u"TextColorBrowseButton"_s, ListGroupBox);
    BackgroundLabel = named<QLabel>(u"BackgroundLabel"_s, u"Background Color"_s, ListGroupBox);
    BGColorShape = new ColorSample(ListGroupBox);
    BGColorShape->setObjectName(u"BGColorShape"_s);
    BGColorBrowseButton = browseButton(u"BGColorBrowseButton"_s, ListGroupBox);

    auto *arrangement = new QHBoxLayout;
    arrangement->setSpacing(10);
    arrangement->addWidget(IconViewLabel);
    arrangement->addWidget(RowsRadio);
    arrangement->addWidget(ColumnsRadio);
    arrangement->addStretch(1);

    auto *colors = new QGridLayout;
    colors->setHorizontalSpacing(8);
    colors->setVerticalSpacing(2);
    colors->addWidget(TextLabel, 0, 0);
    colors->addWidget(TextColorShape, 0, 1);
    colors->addWidget(TextColorBrowseButton, 0, 2);
    colors->addWidget(BackgroundLabel, 1, 0);
    colors->addWidget(BGColorShape, 1, 1);
    colors->addWidget(BGColorBrowseButton, 1, 2);
    colors->setColumnStretch(3, 1);

    auto *layout = groupLayout<QVBoxLayout>(ListGroupBox);
    layout->addWidget(AutoSortCheck);
    layout->addWidget(WrapCheck);
    layout->addLayout(arrangement);
    layout->addLayout(colors);
    layout->addStretch(1);
    return ListGroupBox;
}

QGroupBox *TKVSettingsForm::createTrayGroup()
{
    TrayGroupBox = groupBox(u"TrayGroupBox"_s, u"Notification Area Options"_s, this);
    MinToTrayCheck = named<QCheckBox>(u"MinToTrayCheck"_s,
                                      u"Go to Notification Area on Minimizing"_s, TrayGroupBox);
    MinTrayQuitCheck = named<QCheckBox>(u"MinTrayQuitCheck"_s,
                                        u"Go to Notification Area on Close"_s, TrayGroupBox);
    SaveWindowPosCheck =
        named<QCheckBox>(u"SaveWindowPosCheck"_s, u"Save Window Position on Exit"_s, TrayGroupBox);
    Picker = new IconPicker(IconPicker::Variant::Settings, m_prompter, TrayGroupBox,
                            m_services.iconSource);
    Picker->setObjectName(u"IconPicker"_s);
    Picker->setMainWindowIcon(m_services.mainWindowIcon);
    Picker->setBaseDirectory(m_services.iconBaseDirectory);

    auto *checks = new QVBoxLayout;
    checks->setSpacing(2);
    checks->addWidget(MinToTrayCheck);
    checks->addWidget(MinTrayQuitCheck);
    checks->addWidget(SaveWindowPosCheck);
    checks->addStretch(1);

    auto *layout = groupLayout<QHBoxLayout>(TrayGroupBox);
    layout->setSpacing(10);
    layout->addLayout(checks);
    layout->addWidget(Picker, 1);
    return TrayGroupBox;
}

QLayout *TKVSettingsForm::createButtonRow()
{
    DefaultButton = named<QPushButton>(u"DefaultButton"_s, u"Defaults"_s, this);
    OKButton = named<QPushButton>(u"OKButton"_s, u"OK"_s, this);
    CancelButton = named<QPushButton>(u"CancelButton"_s, u"Cancel"_s, this);
    // Enter presses "OK" unless another button has the focus; Esc is "Cancel" (the
    // dialog's own reject).
    OKButton->setDefault(true);

    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(DefaultButton);
    row->addStretch(1);
    row->addWidget(OKButton);
    row->addWidget(CancelButton);
    for (QPushButton *button : {DefaultButton, OKButton, CancelButton})
        button->setMinimumWidth(75);
    return row;
}

// ---- showing ----

void TKVSettingsForm::fitToContents()
{
    // The dialog cannot be resized. It is 513 x 311, unless the desktop's font needs
    // more room for the controls: then it is as large as they need, so that none is cut.
    layout()->invalidate();
    setFixedSize(QSize(ClientWidth, ClientHeight).expandedTo(layout()->minimumSize()));
}

void TKVSettingsForm::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitToContents();
}

void TKVSettingsForm::showEvent(QShowEvent *event)
{
    // Shown anew from hidden: filled from the settings (and centred on the screen, by
    // its placement). A window restored by the window system (from minimised) is not.
    if (!event->spontaneous()) {
        RunGuarded(m_prompter, [this] { FormShow(); });
        // Filled anew, it starts at its first control, not where the last session left.
        m_startModes->checkedButton()->setFocus(Qt::OtherFocusReason);
    }
    QDialog::showEvent(event);
}

void TKVSettingsForm::FormShow()
{
    if (!m_services.settings)
        return;
    const KelvaroSettings &settings = *m_services.settings;

    // 1. Start mode: anything but 1 and 2 is a normal start.
    const int startMode =
        settings.StartMode == 1 || settings.StartMode == 2 ? settings.StartMode : NormalId;
    m_startModes->button(startMode)->setChecked(true);
    // 2. The on/off boxes: only 1 is on (a MinToTray of 2 shows unticked).
    DisableCMSGSCheck->setChecked(settings.DisableCMSGS == 1);
    MinToTrayCheck->setChecked(settings.MinToTray == 1);
    MinTrayQuitCheck->setChecked(settings.MinTrayQuit == 1);
    SaveWindowPosCheck->setChecked(settings.SaveWindowPos == 1);
    AutoSortCheck->setChecked(settings.AutoSort == 1);
    // 3. Arrangement: anything but 0 is columns.
    m_arrangements->button(settings.ListIconViewStyle == 0 ? RowsId : ColumnsId)->setChecked(true);
    // 4.
    WrapCheck->setChecked(settings.ListIconWrapText == 1);
    // 5. A change of this tick runs ATrayCheckClick.
    ATrayCheck->setChecked(settings.ATray == 1);
    // 6.
    BGColorShape->setColor(settings.ListColor);
    TextColorShape->setColor(settings.ListTextColor);
    // 7. The icon file, then the index, each with its change handler.
    Picker->showLocation(settings.TrayIconFile);
}

// ---- the controls ----

void TKVSettingsForm::ATrayCheckClick()
{
    // While the icon is always there, minimising always goes to it.
    if (ATrayCheck->isChecked()) {
        MinToTrayCheck->setChecked(true);
        MinToTrayCheck->setEnabled(false);
    } else {
        MinToTrayCheck->setEnabled(true);
    }
}

void TKVSettingsForm::chooseColor(ColorSample &sample)
{
    // The dialog is not preset from the sample: it remembers what was last confirmed.
    const std::optional<QColor> chosen = m_prompter.chooseColor(this, m_lastColor);
    if (!chosen || !chosen->isValid())
        return;
    m_lastColor = chosen->toRgb();
    sample.setColor(TColors::rgb(m_lastColor.red(), m_lastColor.green(), m_lastColor.blue()));
}

void TKVSettingsForm::TextColorBrowseButtonClick()
{
    chooseColor(*TextColorShape);
}

void TKVSettingsForm::BGColorBrowseButtonClick()
{
    chooseColor(*BGColorShape);
}

void TKVSettingsForm::DefaultButtonClick()
{
    // The controls, not the settings: the defaults of the same settings in the store.
    NormalRadio->setChecked(true);
    DisableCMSGSCheck->setChecked(false);
    MinToTrayCheck->setChecked(false);
    MinTrayQuitCheck->setChecked(false);
    SaveWindowPosCheck->setChecked(true);
    AutoSortCheck->setChecked(false);
    BGColorShape->setColor(TColors::system(5));   // clWindow
    TextColorShape->setColor(TColors::system(8)); // clWindowText
    RowsRadio->setChecked(true);
    WrapCheck->setChecked(true);
    ATrayCheck->setChecked(false);      // a change runs ATrayCheckClick
    Picker->setIconFileText(QString()); // a change runs IconEditChange
}

void TKVSettingsForm::OKButtonClick()
{
    if (m_services.settings) {
        KelvaroSettings &settings = *m_services.settings;
        // 1.
        settings.StartMode = MinimizedRadio->isChecked() ? 1 : TrayRadio->isChecked() ? 2 : 0;
        // 2. A MinToTray of 2 becomes 0 or 1 here.
        settings.DisableCMSGS = onOff(DisableCMSGSCheck);
        settings.MinToTray = onOff(MinToTrayCheck);
        settings.MinTrayQuit = onOff(MinTrayQuitCheck);
        settings.SaveWindowPos = onOff(SaveWindowPosCheck);
        settings.AutoSort = onOff(AutoSortCheck);
        // 3, 4.
        settings.ListIconViewStyle = RowsRadio->isChecked() ? 0 : 1;
        settings.ListIconWrapText = onOff(WrapCheck);
        settings.ATray = onOff(ATrayCheck);
        // 5.
        settings.ListColor = BGColorShape->color();
        settings.ListTextColor = TextColorShape->color();
        // 6. The texts as they stand: no trimming, the index text even when it is no
        // number.
        settings.TrayIconFile = Picker->composeLocation();
    }
    // 7. Stored, read back and applied to the main window.
    if (m_services.saveSettings)
        m_services.saveSettings();
    if (m_services.loadSettings)
        m_services.loadSettings();
    // 8.
    if (m_services.addForm && m_services.addForm->isVisible())
        m_services.addForm->TakeMainFormColors();
    // 9.
    accept();
}

void TKVSettingsForm::CancelButtonClick()
{
    // Nothing is stored; the next showing fills the controls anew.
    reject();
}
