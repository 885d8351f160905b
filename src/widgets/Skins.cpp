#include "widgets/Skins.h"

#include "platform/KelvaroError.h"
#include "widgets/SkinFile.h"
#include "widgets/SkinStyle.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QStyle>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString DefaultSkin = u"Default"_s;
const QString SkinDirectory = u":/ui/skins/"_s;

QString readResource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw KelvaroError(u"Cannot read %1."_s.arg(path));
    return QString::fromUtf8(file.readAll());
}

// The skin's data file, found without regard to case.
QString skinFilePath(const QString &name)
{
    static const QStringList files =
        QDir(SkinDirectory).entryList({u"*.skin"_s}, QDir::Files, QDir::Name);
    const QString wanted = name + u".skin"_s;
    for (const QString &file : files) {
        if (file.compare(wanted, Qt::CaseInsensitive) == 0)
            return SkinDirectory + file;
    }
    return {};
}

// What "Default" gives back: the application's look before the first skin.
struct PlatformLook
{
    QString styleName;
    bool paletteSet = false; // the palette was set by the program, not the desktop's
    QPalette palette;
    QString styleSheet;
};

class SkinLooks
{
public:
    static SkinLooks &instance()
    {
        static SkinLooks looks;
        return looks;
    }

    bool apply(const QString &name)
    {
        auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
        if (!app)
            return false;
        if (name.compare(DefaultSkin, Qt::CaseInsensitive) == 0) {
            if (m_current != DefaultSkin && m_platform) {
                restorePlatform(*app);
                takePalette();
            }
            m_current = DefaultSkin;
            return true;
        }
        const QString path = skinFilePath(name);
        if (path.isEmpty())
            return false;
        const QString registered = QFileInfo(path).completeBaseName();
        if (registered == m_current)
            return true;
        const SkinLook *look = cached(registered);
        if (!look)
            return false;
        if (!m_platform) {
            m_platform = remember(*app);
            // Without this, a style sheet gives every widget a copy of the palette of
            // its own, and the widgets inside a control no longer take its colours (the
            // list colours of the game list are set on the list, not on its views).
            QCoreApplication::setAttribute(Qt::AA_UseStyleSheetPropagationInWidgetStyles);
        }
        if (!m_skinStyle) {
            QApplication::setStyle(new SkinStyle);
            m_skinStyle = true;
        }
        QApplication::setPalette(look->palette);
        app->setStyleSheet(look->styleSheet);
        takePalette();
        m_current = registered;
        return true;
    }

    QString current() const { return m_current; }

private:
    // Every widget takes the new palette now rather than when the event loop next
    // runs, so that whoever looks at a widget's colours after a switch sees the skin's.
    static void takePalette()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationPaletteChange);
        refreshLinks();
    }

    // A label's links keep the colour the application's palette had when the label was
    // given its text; labels showing links are given their text again.
    static void refreshLinks()
    {
        const QWidgetList widgets = QApplication::allWidgets();
        for (QWidget *widget : widgets) {
            auto *label = qobject_cast<QLabel *>(widget);
            if (!label || label->textFormat() == Qt::PlainText)
                continue;
            const QString text = label->text();
            if (!text.contains(u"href"_s, Qt::CaseInsensitive) || !Qt::mightBeRichText(text))
                continue;
            label->setText(QString());
            label->setText(text);
        }
    }

    static PlatformLook remember(const QApplication &app)
    {
        PlatformLook look;
        look.styleName = QApplication::style()->name();
        look.paletteSet = QCoreApplication::testAttribute(Qt::AA_SetPalette);
        look.palette = QApplication::palette();
        look.styleSheet = app.styleSheet();
        return look;
    }

    void restorePlatform(QApplication &app)
    {
        app.setStyleSheet(m_platform->styleSheet);
        if (m_skinStyle) {
            QApplication::setStyle(m_platform->styleName);
            m_skinStyle = false;
        }
        // A palette of no colours hands the application back the desktop's, which then
        // follows the desktop's changes again.
        QApplication::setPalette(m_platform->paletteSet ? m_platform->palette : QPalette());
    }

    const SkinLook *cached(const QString &name)
    {
        if (const auto found = m_looks.constFind(name); found != m_looks.cend())
            return &*found;
        try {
            return &*m_looks.insert(name, LoadSkinLook(name));
        } catch (const KelvaroError &error) {
            qWarning("Kelvaro: the skin %ls cannot be used: %ls", qUtf16Printable(name),
                     qUtf16Printable(error.message()));
            return nullptr;
        }
    }

    SkinLooks() = default;

    // Kept until the process ends: the application may switch back at any time.
    std::optional<PlatformLook> m_platform;
    bool m_skinStyle = false; // the application draws with SkinStyle
    QString m_current = DefaultSkin;
    QHash<QString, SkinLook> m_looks;
};

} // namespace

SkinLook LoadSkinLook(const QString &name)
{
    const QString path = skinFilePath(name);
    if (path.isEmpty() || name.compare(DefaultSkin, Qt::CaseInsensitive) == 0)
        throw KelvaroError(u"No skin is named \"%1\"."_s.arg(name));
    static const QString sheet = readResource(SkinDirectory + u"skin.qss"_s);
    static const SkinFile defaults =
        ParseSkinFile(readResource(SkinDirectory + u"skin.defaults"_s));

    const SkinFile file = ParseSkinFile(readResource(path));
    SkinLook look;
    look.palette = BuildSkinPalette(file);
    look.styleSheet =
        FillSkinStyleSheet(sheet + u'\n' + file.style, file.values, defaults.values, look.palette);
    return look;
}

bool ApplySkin(const QString &name)
{
    return SkinLooks::instance().apply(name);
}

QString AppliedSkin()
{
    return SkinLooks::instance().current();
}
