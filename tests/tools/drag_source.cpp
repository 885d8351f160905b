// A drag source for checking drops on a real X display (scripts/check-file-drop):
//
//   kelvaro_drag_source --fixtures <dir>   writes the files to drop into <dir>
//   kelvaro_drag_source <url>...           shows a window titled "Drag Source"; pressing
//                                          the mouse in it drags the URLs (local paths
//                                          become file URLs), offering copy, move and link
//
// After the drag it prints "dropped: <action>" (copy, move, link or none) and ends
// three seconds later.
#include "support/CatalogueFixtures.h"
#include "support/IconFixtures.h"
#include "support/ShortcutFixtures.h"

#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

bool write(const QString &path, const QByteArray &bytes)
{
    if (CatalogueFixtures::writeFile(path, bytes))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

// A program with a blue icon; a Wine prefix whose public desktop holds a shortcut to a
// program with a red icon on its drive C; a desktop entry with a green picture; a folder.
int writeFixtures(const QString &dir)
{
    using namespace IconFixtures;
    const auto program = [](QColor color) {
        return peFile({Group{{}, 1, {Image{.width = 32, .height = 32, .color = color}}}});
    };
    const QString prefix = dir + u"/prefix"_s;
    QImage green(48, 48, QImage::Format_ARGB32);
    green.fill(Qt::darkGreen);
    const bool ok = write(dir + u"/drop/hexen.exe"_s, program(Qt::blue)) &&
                    write(prefix + u"/drive_c/Games/Quake/quake.exe"_s, program(Qt::red)) &&
                    QDir().mkpath(prefix + u"/dosdevices"_s) &&
                    QFile::link(u"../drive_c"_s, prefix + u"/dosdevices/c:"_s) &&
                    write(prefix + u"/drive_c/users/Public/Desktop/Quake.lnk"_s,
                          [] {
                              ShortcutFixtures::Shortcut s;
                              s.linkInfo = ShortcutFixtures::LinkInfo{
                                  u"C:\\Games\\Quake\\quake.exe"_s, {}, {}, {}, true};
                              s.workingDir = u"C:\\Games\\Quake"_s;
                              s.arguments = u"-game ctf"_s;
                              return ShortcutFixtures::shortcutFile(s);
                          }()) &&
                    QDir().mkpath(dir + u"/icons"_s) && green.save(dir + u"/icons/chess.png"_s) &&
                    write(dir + u"/drop/org.example.Chess.desktop"_s,
                          "[Desktop Entry]\nType=Application\nName=Chess\nComment=Play chess\n"
                          "Exec=/usr/games/chess --level \"Two Words\" %U\nIcon=" +
                              QFile::encodeName(dir) + "/icons/chess.png\n") &&
                    QDir().mkpath(dir + u"/drop/Saves.v2"_s);
    return ok ? 0 : 1;
}

class DragSource : public QWidget
{
public:
    explicit DragSource(QList<QUrl> urls) : m_urls(std::move(urls))
    {
        setWindowTitle(u"Drag Source"_s);
        resize(160, 120);
    }

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        auto *drag = new QDrag(this);
        auto *data = new QMimeData;
        data->setUrls(m_urls);
        drag->setMimeData(data);
        const Qt::DropAction action =
            drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::MoveAction);
        const char *name = action == Qt::CopyAction   ? "copy"
                           : action == Qt::MoveAction ? "move"
                           : action == Qt::LinkAction ? "link"
                                                      : "none";
        std::printf("dropped: %s\n", name);
        std::fflush(stdout);
        // On X11 the drag ends when the drop is sent; the target then asks this program
        // for the data, so it stays a while, as a file manager would.
        QTimer::singleShot(3000, qApp, [] { QApplication::exit(0); });
    }

private:
    QList<QUrl> m_urls;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QStringList arguments = QApplication::arguments().mid(1);
    if (arguments.size() == 2 && arguments[0] == u"--fixtures")
        return writeFixtures(QDir(arguments[1]).absolutePath());
    QList<QUrl> urls;
    for (const QString &argument : std::as_const(arguments)) {
        const QUrl url(argument);
        urls.append(url.scheme().size() > 1 ? url : QUrl::fromLocalFile(argument));
    }
    DragSource source(urls);
    source.move(900, 100);
    source.show();
    return app.exec();
}
