#include "support/FakeSettingsBackend.h"

#include "settings/SettingsForms.h"
#include "settings/SettingsTable.h"

using namespace Qt::StringLiterals;

class FakeSettingsKey : public SettingsKey
{
public:
    explicit FakeSettingsKey(FakeSettingsBackend &store) : m_store(store) {}

    SettingsValue read(const QString &name) override
    {
        m_store.log.append(u"read "_s + name);
        if (++m_store.reads == m_store.failReadAt)
            return SettingsValue::error();
        const auto it = m_store.find(name);
        if (it == m_store.values.end())
            return SettingsValue::missing();
        switch (it->kind) {
        case FakeSettingsBackend::Kind::Text:
        case FakeSettingsBackend::Kind::ExpandText:
            return SettingsValue::ofText(it->text);
        default:
            return SettingsValue::error();
        }
    }

    bool write(const QString &name, const QString &text) override
    {
        m_store.log.append(u"write "_s + name + u'=' + text);
        if (++m_store.writes == m_store.failWriteAt || m_store.failAllWrites)
            return false;
        m_store.setText(name, text);
        return true;
    }

    bool close() override
    {
        m_store.log.append(u"close"_s);
        return true;
    }

private:
    FakeSettingsBackend &m_store;
};

std::unique_ptr<SettingsKey> FakeSettingsBackend::open()
{
    log.append(u"open"_s);
    ++opens;
    if (failOpen)
        return nullptr;
    return std::make_unique<FakeSettingsKey>(*this);
}

QMap<QString, FakeSettingsBackend::Value>::iterator FakeSettingsBackend::find(const QString &name)
{
    for (auto it = values.begin(); it != values.end(); ++it)
        if (SameAsciiText(it.key(), name))
            return it;
    return values.end();
}

void FakeSettingsBackend::setText(const QString &name, const QString &text, Kind kind)
{
    remove(name);
    values.insert(name, Value{kind, text});
}

void FakeSettingsBackend::remove(const QString &name)
{
    const auto it = find(name);
    if (it != values.end())
        values.erase(it);
}

bool FakeSettingsBackend::has(const QString &name) const
{
    return const_cast<FakeSettingsBackend *>(this)->find(name) != values.end();
}

QString FakeSettingsBackend::text(const QString &name) const
{
    const auto it = const_cast<FakeSettingsBackend *>(this)->find(name);
    return it == values.end() ? QString() : it->text;
}

void FakeSettingsBackend::fillDefaults()
{
    const KelvaroSettings defaults = DefaultSettings();
    for (const SettingRow &row : SettingsTable())
        setText(row.name.toString(), SettingText(row, defaults));
}

QStringList FakeSettingsBackend::writtenNames() const
{
    QStringList names;
    for (const QString &entry : log)
        if (entry.startsWith(u"write "_s))
            names.append(entry.mid(6).section(u'=', 0, 0));
    return names;
}

QStringList FakeSettingsBackend::lines() const
{
    QStringList result;
    for (const SettingRow &row : SettingsTable()) {
        const QString name = row.name.toString();
        if (has(name))
            result.append(name + u'=' + text(name));
    }
    return result;
}
