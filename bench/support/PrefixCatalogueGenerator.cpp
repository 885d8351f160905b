#include "PrefixCatalogueGenerator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cmath>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

constexpr int GamesPerDirectory = 100;
constexpr int GamesPerCategory = 200;

const QStringList Publishers = {u"Bluebyte Works"_s, u"Northwind"_s,   u"Pixel Forge"_s,
                                u"Redstone Games"_s, u"Seven Hills"_s, u"Vortex Studios"_s};

// The directory of a game under drive_c, and its program's name.
QString gameDirectory(int number)
{
    const int series = number / GamesPerDirectory;
    return u"Games/%1/Series %2"_s.arg(Publishers.at(series % Publishers.size()))
        .arg(series, 4, 10, QLatin1Char('0'));
}

QString programName(int number)
{
    return u"game%1.exe"_s.arg(number, 6, 10, QLatin1Char('0'));
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// A list file as the program writes it: byte-order mark, UTF-16LE, CR LF.
class ListFile
{
public:
    void line(const QString &text) { m_text += text + u"\r\n"_s; }
    void key(const QString &name, const QString &value) { line(name + u'=' + value); }
    void save(const QString &path) const
    {
        QByteArray bytes(2 + m_text.size() * 2, Qt::Uninitialized);
        bytes[0] = char(0xFF);
        bytes[1] = char(0xFE);
        qToLittleEndian<char16_t>(m_text.utf16(), m_text.size(), bytes.data() + 2);
        writeBytes(path, bytes);
    }

private:
    QString m_text;
};

class Writer
{
public:
    Writer(QString driveC, NameForm form) : m_driveC(std::move(driveC)), m_form(form) {}

    // A name under drive C in the catalogue's form.
    QString onDriveC(const QString &relative) const
    {
        if (m_form == NameForm::ThisSystem)
            return m_driveC + u'/' + relative;
        QString name = u"C:\\"_s + relative;
        return name.replace(u'/', u'\\').toUpper();
    }
    // A list file's name relative to the list that names it.
    QString listName(const QString &relative) const
    {
        if (m_form == NameForm::ThisSystem)
            return relative;
        return QString(relative).replace(u'/', u'\\').toUpper();
    }

    void game(ListFile &out, int number) const
    {
        const QString dir = gameDirectory(number);
        const QString program = onDriveC(dir + u'/' + programName(number));
        out.line(u"[Game %1]"_s.arg(number, 6, 10, QLatin1Char('0')));
        out.key(u"Type"_s, u"Game"_s);
        out.key(u"GameFile"_s, program);
        out.key(u"GamePath"_s, onDriveC(dir + u'/'));
        out.key(u"GameParams"_s, number % 3 == 0 ? u"-fullscreen"_s : QString());
        out.key(u"GameIcon"_s, program + u",0"_s);
    }

    void category(ListFile &out, const QString &name, const QString &file) const
    {
        out.line(u'[' + name + u']');
        out.key(u"Type"_s, u"Category"_s);
        out.key(u"CategoryIcon"_s, u"DEFAULTCATICON"_s);
        out.key(u"CategoryFile"_s, listName(file));
    }

private:
    QString m_driveC;
    NameForm m_form;
};

} // namespace

void GeneratePrefixGames(const QString &prefix, int games)
{
    const QString driveC = prefix + u"/drive_c"_s;
    QDir().mkpath(prefix + u"/dosdevices"_s);
    const QString link = prefix + u"/dosdevices/c:"_s;
    if (!QFileInfo::exists(link) && !QFile::link(u"../drive_c"_s, link))
        throw std::runtime_error("cannot link drive C");
    for (int number = 0; number < games; ++number) {
        const QString dir = driveC + u'/' + gameDirectory(number);
        if (number % GamesPerDirectory == 0 && !QDir().mkpath(dir))
            throw std::runtime_error("cannot create " + dir.toStdString());
        const QString program = dir + u'/' + programName(number);
        if (!QFileInfo::exists(program))
            writeBytes(program, "MZ");
    }
}

PrefixCatalogue GeneratePrefixCatalogue(const QString &directory, const QString &prefix, int games,
                                        NameForm form)
{
    if (!QDir().mkpath(directory + u"/Lists"_s))
        throw std::runtime_error("cannot create " + directory.toStdString());
    const Writer writer(prefix + u"/drive_c"_s, form);
    PrefixCatalogue result;
    result.rootFile = directory + u"/Kelvaro.ini"_s;

    const int rootGames = std::min(games, 10);
    const int leafGames = games - rootGames;
    const int leaves = (leafGames + GamesPerCategory - 1) / GamesPerCategory;
    const int tops = leaves == 0 ? 0 : int(std::ceil(std::sqrt(double(leaves))));

    int number = 0;
    ListFile root;
    for (; number < rootGames; ++number)
        writer.game(root, number);
    int leaf = 0;
    for (int t = 0; t < tops && leaf < leaves; ++t) {
        const QString topName = u"Top %1"_s.arg(t + 1, 2, 10, QLatin1Char('0'));
        writer.category(root, topName, u"Lists/"_s + topName + u".ini"_s);
        ListFile top;
        const int perTop = (leaves + tops - 1) / tops;
        for (int s = 0; s < perTop && leaf < leaves; ++s, ++leaf) {
            const QString subName = u"%1 - Part %2"_s.arg(topName).arg(s + 1);
            // Beside the top-level list file, which names it.
            writer.category(top, subName, subName + u".ini"_s);
            ListFile sub;
            const int count = std::min(GamesPerCategory, leafGames - leaf * GamesPerCategory);
            for (int g = 0; g < count; ++g)
                writer.game(sub, number++);
            sub.save(directory + u"/Lists/"_s + subName + u".ini"_s);
            ++result.listFiles;
        }
        top.save(directory + u"/Lists/"_s + topName + u".ini"_s);
        ++result.listFiles;
    }
    root.save(result.rootFile);
    ++result.listFiles;
    result.games = number;
    return result;
}
