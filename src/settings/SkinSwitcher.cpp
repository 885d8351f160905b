#include "settings/SkinSwitcher.h"

#include "settings/SettingsForms.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString DefaultSkin = u"Default"_s;

} // namespace

TSkinSwitcher::TSkinSwitcher(QObject *parent) : QObject(parent), m_current(DefaultSkin)
{
    setObjectName(u"KVSkin"_s);
}

const QStringList &TSkinSwitcher::registeredNames()
{
    static const QStringList names{
        u"Default"_s,    u"Aluminum"_s, u"Stripes"_s,  u"OfficeXP"_s,
        u"Athen"_s,      u"Dream"_s,    u"Eos"_s,      u"Miranda"_s,
        u"Monai"_s,      u"MonaiXP"_s,  u"Nexos2"_s,   u"Nexos3"_s,
        u"Nexos4"_s,     u"Nexos5"_s,   u"NexosX"_s,   u"Office11Adaptive"_s,
        u"Office2003"_s, u"OfficeC"_s,  u"OfficeK"_s,  u"Relifer"_s,
        u"Roma"_s,       u"SentimoX"_s, u"Tristan2"_s, u"Tristan"_s,
        u"Whidbey"_s,    u"Xito"_s,     u"Zezio"_s,
    };
    return names;
}

QStringList TSkinSwitcher::menuOrder()
{
    QStringList others = registeredNames();
    others.removeOne(DefaultSkin);
    std::sort(others.begin(), others.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    others.prepend(DefaultSkin);
    return others;
}

QString TSkinSwitcher::registeredName(const QString &name)
{
    for (const QString &registered : registeredNames())
        if (SameAsciiText(registered, name))
            return registered;
    return {};
}

bool TSkinSwitcher::setSkin(const QString &name)
{
    const QString registered = registeredName(name);
    if (registered.isEmpty())
        return false;
    if (registered != m_current) {
        m_current = registered;
        Q_EMIT skinChanged(m_current);
    }
    return true;
}
