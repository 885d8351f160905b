// Reading Windows shortcuts.
//
// Goal: one typical shortcut read from a file (in the page cache) in at most 20 us.
#include "platform/ShellLinkFormat.h"
#include "platform/Shortcut.h"

// The fixture writer of the tests; it needs Qt Core only.
#include "../tests/support/ShortcutFixtures.cpp"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using namespace ShortcutFixtures;

// A shortcut as Explorer writes one, with an environment block for the icon as many
// installers add.
QByteArray typicalFile()
{
    Shortcut s = typicalShortcut();
    s.iconEnvironmentTarget = QStringLiteral("%ProgramFiles%\\Foo\\foo.ico");
    return shortcutFile(s);
}

const QString &typicalPath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("Foo.lnk"));
        QFile file(p);
        if (!file.open(QIODevice::WriteOnly) || file.write(typicalFile()) < 0)
            qFatal("cannot write %s", qPrintable(p));
        return p;
    }();
    return path;
}

void BM_ResolveShortcut(benchmark::State &state)
{
    const QString &path = typicalPath();
    for (auto _ : state) {
        TLinkInfoW info;
        ResolveShortcut(path, info);
        benchmark::DoNotOptimize(info);
    }
}
BENCHMARK(BM_ResolveShortcut)->Unit(benchmark::kMicrosecond);

void BM_ResolveShortcut_WithoutEnvironment(benchmark::State &state)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Foo.lnk"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(shortcutFile(typicalShortcut())) < 0)
        qFatal("cannot write %s", qPrintable(path));
    file.close();
    for (auto _ : state) {
        TLinkInfoW info;
        ResolveShortcut(path, info);
        benchmark::DoNotOptimize(info);
    }
}
BENCHMARK(BM_ResolveShortcut_WithoutEnvironment)->Unit(benchmark::kMicrosecond);

// The format alone, from memory.
void BM_ParseShortcut(benchmark::State &state)
{
    const QByteArray data = typicalFile();
    for (auto _ : state) {
        std::optional<ShellLinkFormat::Link> link = ShellLinkFormat::parse(data);
        benchmark::DoNotOptimize(link);
    }
}
BENCHMARK(BM_ParseShortcut)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
