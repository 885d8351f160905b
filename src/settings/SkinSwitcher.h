#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The skin switcher of the main window (`KVSkin`): it holds the name of the current
// skin, one of the 27 registered names, and starts on "Default".
//
// Whoever draws the skins listens to skinChanged and applies the look of the named
// skin to every window; the switcher itself only knows and remembers the names.
class TSkinSwitcher : public QObject
{
    Q_OBJECT

public:
    explicit TSkinSwitcher(QObject *parent = nullptr);

    // The registered names, in the order of registration ("Default" first).
    static const QStringList &registeredNames();
    // The names as the "&Skin" submenu lists them: "Default" first, then the others
    // in alphabetical order.
    static QStringList menuOrder();
    // The registered spelling of a name, compared without regard to case; empty when
    // no skin has that name.
    static QString registeredName(const QString &name);

    const QString &currentName() const { return m_current; }

    // Switches to the skin of that name (any case). A name that no skin has, the
    // empty text included, changes nothing and reports nothing. Returns whether the
    // name was a registered one.
    bool setSkin(const QString &name);

Q_SIGNALS:
    // The current skin is now the one of this (registered) name.
    void skinChanged(const QString &name);

private:
    QString m_current;
};
