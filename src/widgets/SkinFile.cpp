#include "widgets/SkinFile.h"

#include "platform/KelvaroError.h"

#include <QColor>
#include <QMetaEnum>
#include <QSet>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

enum class Section { None, Palette, Values, Style };

// A reference to a value or a palette colour: "@" and a name of letters, digits,
// "-" and "." ("@bar-bg", "@Disabled.Text").
bool isNameStart(QChar c)
{
    return c.isLetter() && c.unicode() < 128;
}

bool isNameChar(QChar c)
{
    return (c.isLetterOrNumber() && c.unicode() < 128) || c == u'-' || c == u'.' || c == u'_';
}

std::optional<QPalette::ColorRole> roleNamed(const QString &name)
{
    const QMetaEnum roles = QMetaEnum::fromType<QPalette::ColorRole>();
    bool ok = false;
    const int value = roles.keyToValue(name.toLatin1().constData(), &ok);
    if (!ok || value < 0 || value >= QPalette::NColorRoles)
        return std::nullopt;
    return static_cast<QPalette::ColorRole>(value);
}

std::optional<QPalette::ColorGroup> groupNamed(const QString &name)
{
    if (name == u"Active")
        return QPalette::Active;
    if (name == u"Inactive")
        return QPalette::Inactive;
    if (name == u"Disabled")
        return QPalette::Disabled;
    return std::nullopt;
}

struct PaletteKey
{
    std::optional<QPalette::ColorGroup> group; // none: every group
    QPalette::ColorRole role;
};

std::optional<PaletteKey> paletteKey(const QString &key)
{
    const qsizetype dot = key.indexOf(u'.');
    if (dot < 0) {
        if (const auto role = roleNamed(key))
            return PaletteKey{std::nullopt, *role};
        return std::nullopt;
    }
    const auto group = groupNamed(key.left(dot));
    const auto role = roleNamed(key.mid(dot + 1));
    if (!group || !role)
        return std::nullopt;
    return PaletteKey{group, *role};
}

QString colourText(const QColor &colour)
{
    return colour.name(colour.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb);
}

class Filler
{
public:
    Filler(const QHash<QString, QString> &values, const QHash<QString, QString> &defaults,
           const QPalette &palette)
        : m_values(values), m_defaults(defaults), m_palette(palette)
    {}

    QString fill(const QString &text, int depth)
    {
        QString result;
        result.reserve(text.size());
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c != u'@' || i + 1 >= text.size() || !isNameStart(text.at(i + 1))) {
                result += c;
                continue;
            }
            qsizetype end = i + 1;
            while (end < text.size() && isNameChar(text.at(end)))
                ++end;
            // A name does not end in "." or "-": "@Window." is a colour and a full stop.
            while (end > i + 2 && !text.at(end - 1).isLetterOrNumber())
                --end;
            result += resolve(text.mid(i + 1, end - i - 1), depth);
            i = end - 1;
        }
        return result;
    }

private:
    QString resolve(const QString &name, int depth)
    {
        // Values name each other a few levels deep at most; this deep, they go round.
        constexpr int MaxDepth = 32;
        if (depth >= MaxDepth)
            throw KelvaroError(
                u"The skin's values refer to each other in a circle at @%1."_s.arg(name));
        if (const auto found = m_values.constFind(name); found != m_values.cend())
            return fill(*found, depth + 1);
        if (const auto found = m_defaults.constFind(name); found != m_defaults.cend())
            return fill(*found, depth + 1);
        if (const auto key = paletteKey(name)) {
            const QPalette::ColorGroup group = key->group.value_or(QPalette::Active);
            return colourText(m_palette.color(group, key->role));
        }
        throw KelvaroError(u"The skin has no value @%1."_s.arg(name));
    }

    const QHash<QString, QString> &m_values;
    const QHash<QString, QString> &m_defaults;
    const QPalette &m_palette;
};

} // namespace

SkinFile ParseSkinFile(const QString &text)
{
    SkinFile file;
    Section section = Section::None;
    QSet<QString> paletteKeys;
    const QStringList lines = text.split(u'\n');
    for (qsizetype index = 0; index < lines.size(); ++index) {
        QString line = lines.at(index);
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (section == Section::Style) {
            file.style += line + u'\n';
            continue;
        }
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#'))
            continue;
        const auto error = [&](const QString &what) {
            return KelvaroError(u"Line %1 of the skin: %2"_s.arg(index + 1).arg(what));
        };
        if (trimmed.startsWith(u'[')) {
            if (!trimmed.endsWith(u']'))
                throw error(u"a section header without \"]\"."_s);
            const QString name = trimmed.mid(1, trimmed.size() - 2).trimmed();
            if (name == u"Palette")
                section = Section::Palette;
            else if (name == u"Values")
                section = Section::Values;
            else if (name == u"Style")
                section = Section::Style;
            else
                throw error(u"no section is named \"%1\"."_s.arg(name));
            continue;
        }
        const qsizetype equals = trimmed.indexOf(u'=');
        if (equals <= 0)
            throw error(u"\"name = value\" expected."_s);
        const QString name = trimmed.left(equals).trimmed();
        const QString value = trimmed.mid(equals + 1).trimmed();
        if (section == Section::Palette) {
            if (paletteKeys.contains(name))
                throw error(u"\"%1\" is given twice."_s.arg(name));
            paletteKeys.insert(name);
            file.palette.append({name, value});
        } else if (section == Section::Values) {
            if (file.values.contains(name))
                throw error(u"\"%1\" is given twice."_s.arg(name));
            file.values.insert(name, value);
        } else {
            throw error(u"\"%1\" stands before the first section."_s.arg(name));
        }
    }
    return file;
}

const QStringList &RequiredSkinRoles()
{
    static const QStringList roles{
        u"Window"_s,
        u"WindowText"_s,
        u"Base"_s,
        u"Text"_s,
        u"Button"_s,
        u"ButtonText"_s,
        u"Highlight"_s,
        u"HighlightedText"_s,
        u"PlaceholderText"_s,
        u"Disabled.WindowText"_s,
        u"Disabled.Text"_s,
        u"Disabled.ButtonText"_s,
    };
    return roles;
}

QPalette BuildSkinPalette(const SkinFile &file)
{
    QHash<QString, QColor> colours;
    for (const auto &[key, text] : file.palette) {
        if (!paletteKey(key))
            throw KelvaroError(u"The skin's palette has no colour \"%1\"."_s.arg(key));
        const QColor colour = QColor::fromString(text);
        if (!colour.isValid())
            throw KelvaroError(u"The skin's colour %1 = \"%2\" is no colour."_s.arg(key, text));
        colours.insert(key, colour);
    }
    for (const QString &required : RequiredSkinRoles()) {
        if (!colours.contains(required))
            throw KelvaroError(u"The skin's palette lacks %1."_s.arg(required));
    }

    QPalette palette(colours.value(u"Button"_s), colours.value(u"Window"_s));
    // The colours of every group first, so that a group's own colour wins wherever
    // the file gives it.
    for (const bool ofOneGroup : {false, true}) {
        for (const auto &[key, text] : file.palette) {
            const PaletteKey where = *paletteKey(key);
            if (where.group.has_value() != ofOneGroup)
                continue;
            if (where.group)
                palette.setColor(*where.group, where.role, colours.value(key));
            else
                palette.setColor(where.role, colours.value(key));
        }
    }
    return palette;
}

QString FillSkinStyleSheet(const QString &sheet, const QHash<QString, QString> &values,
                           const QHash<QString, QString> &defaults, const QPalette &palette)
{
    return Filler(values, defaults, palette).fill(sheet, 0);
}
