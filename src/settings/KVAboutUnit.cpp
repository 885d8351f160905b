#include "settings/KVAboutUnit.h"

#include "platform/ShellLauncher.h"
#include "widgets/HandlerGuard.h"
#include "widgets/LinkLabel.h"
#include "widgets/MenuIcons.h"
#include "widgets/WindowPlace.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

QLabel *addLabel(QLayout *layout, const QString &objectName, const QString &text,
                 Qt::Alignment alignment)
{
    auto *label = new QLabel(text);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(alignment | Qt::AlignVCenter);
    layout->addWidget(label);
    return label;
}

// The product's name in a large bold display face: Comic Sans MS where it is
// installed, otherwise the first similar face that is.
QFont titleFont(QFont font)
{
    font.setFamilies({u"Comic Sans MS"_s, u"Comic Neue"_s, u"Comic Relief"_s, u"Chalkboard SE"_s,
                      u"Purisa"_s, u"URW Gothic"_s});
    font.setStyleHint(QFont::Fantasy);
    font.setPixelSize(27);
    font.setBold(true);
    return font;
}

} // namespace

TKVAboutForm::TKVAboutForm(Prompter &prompter, ShellLauncher &launcher, const QString &versionText,
                           const QString &buildText, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_prompter(prompter), m_launcher(launcher)
{
    setObjectName(u"KVAboutForm"_s);
    SetWindowPlacement(*this, WindowPlacement::CentredAlways);
    setWindowTitle(u"About Kelvaro"_s);
    setModal(true);
    setFixedSize(262, 271);

    AboutPanel = new QFrame(this);
    AboutPanel->setObjectName(u"AboutPanel"_s);
    AboutPanel->setFrameShape(QFrame::StyledPanel);
    AboutPanel->setAutoFillBackground(true);
    AboutPanel->setFixedSize(249, 225);
    auto *panel = new QVBoxLayout(AboutPanel);
    panel->setContentsMargins(6, 4, 6, 8);
    panel->setSpacing(0);

    KVLabel = addLabel(panel, u"KVLabel"_s, u"Kelvaro"_s, Qt::AlignLeft);
    KVLabel->setFont(titleFont(KVLabel->font()));
    VersionLabel = addLabel(panel, u"VersionLabel"_s, QString(), Qt::AlignRight);
    AuthorLabel =
        addLabel(panel, u"AuthorLabel"_s, u"Written by the Kelvaro developers"_s, Qt::AlignRight);
    panel->addSpacing(10);
    UsesLabel = addLabel(panel, u"UsesLabel"_s, u"Uses:"_s, Qt::AlignLeft);
    panel->addSpacing(4);
    QtLabel = addLabel(panel, u"QtLabel"_s, u"Qt 6, the application framework"_s, Qt::AlignRight);
    QtURLLabel = addLink(u"QtURLLabel"_s, u"https://www.qt.io/"_s);
    panel->addWidget(QtURLLabel);
    panel->addSpacing(4);
    QtSvgLabel =
        addLabel(panel, u"QtSvgLabel"_s, u"Qt SVG, which draws the pictures"_s, Qt::AlignRight);
    QtSvgURLLabel = addLink(u"QtSvgURLLabel"_s, u"https://doc.qt.io/qt-6/qtsvg-index.html"_s);
    panel->addWidget(QtSvgURLLabel);
    panel->addSpacing(4);
    HarfBuzzLabel =
        addLabel(panel, u"HarfBuzzLabel"_s, u"HarfBuzz, which shapes the text"_s, Qt::AlignRight);
    HarfBuzzURLLabel = addLink(u"HarfBuzzURLLabel"_s, u"https://harfbuzz.github.io/"_s);
    panel->addWidget(HarfBuzzURLLabel);
    panel->addStretch(1);

    CloseButton = new QPushButton(u"Close"_s, this);
    CloseButton->setObjectName(u"CloseButton"_s);
    CloseButton->setDefault(true);
    CloseButton->setAutoDefault(true);
    connect(CloseButton, &QPushButton::clicked, this,
            Guarded(m_prompter, [this] { CloseButtonClick(); }));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 7, 8);
    layout->setSpacing(8);
    layout->addWidget(AboutPanel, 0, Qt::AlignHCenter);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CloseButton);
    layout->addLayout(buttons);
    layout->addStretch(1);

    FormCreate(versionText, buildText);
}

TLinkLabel *TKVAboutForm::addLink(const QString &objectName, const QString &address)
{
    auto *label = new TLinkLabel(address);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(label, &TLinkLabel::clicked, this,
            Guarded(m_prompter, [this, label] { URLLabelClick(label); }));
    return label;
}

void TKVAboutForm::FormCreate(const QString &versionText, const QString &buildText)
{
    VersionLabel->setText(u"Version "_s + versionText + u" (Build: "_s + buildText + u")"_s);
    setWindowIcon(MenuIcon(MenuPicture::About));
}

void TKVAboutForm::CloseButtonClick()
{
    // Ends the modal loop; the box stays for the next opening.
    accept();
}

void TKVAboutForm::URLLabelClick(const TLinkLabel *label)
{
    ShellLauncher::Request request;
    request.owner = this;
    request.verb = u"open"_s;
    request.file = label->address();
    request.showCommand = ShellLauncher::ShowNormal;
    m_launcher.execute(request);
}

void TKVAboutForm::keyPressEvent(QKeyEvent *event)
{
    // The box has no cancel button: Esc does not close it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
