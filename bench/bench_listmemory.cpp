// Peak memory of reading one large list file, against the size of the file.
//
// Goal: the reader's own peak (the file parsed, before any entry is made) below twice
// the size of the file; reported as `peak_per_file_size`. Two files: 100 MB of random
// bytes, as a damaged or foreign file in a list file's place would be, and a real
// list of 100,000 games (about 50 MB in UTF-16). "Catalogue" also counts the entries
// that the read makes of the file, which stay after the reader is gone.
//
// The peak is the process's resident high-water mark (VmHWM, reset through
// /proc/self/clear_refs before each read) above what was resident before the read.
#include "support/CatalogueGenerator.h"

#include "catalogue/CatalogueIO.h"
#include "catalogue/GameClasses.h"
#include "platform/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A line of /proc/self/status in megabytes ("VmHWM", "VmRSS"); -1 when unknown.
double statusMegabytes(const char *key)
{
    FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    double result = -1;
    const size_t length = std::strlen(key);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, key, length) == 0 && line[length] == ':') {
            result = std::atof(line + length + 1) / 1024.0;
            break;
        }
    }
    std::fclose(f);
    return result;
}

bool resetPeak()
{
    FILE *f = std::fopen("/proc/self/clear_refs", "w");
    if (!f)
        return false;
    const bool written = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && written;
}

struct ListFile
{
    QTemporaryDir dir;
    QString path;
    double megabytes = 0;
};

ListFile &randomFile()
{
    static std::unique_ptr<ListFile> file;
    if (!file) {
        file = std::make_unique<ListFile>();
        file->path = file->dir.filePath(u"Kelvaro.ini"_s);
        QFile out(file->path);
        if (!out.open(QIODevice::WriteOnly))
            return *file;
        QRandomGenerator random(19);
        QByteArray chunk(1 << 20, Qt::Uninitialized);
        for (int i = 0; i < 100; ++i) {
            random.fillRange(reinterpret_cast<quint32 *>(chunk.data()), chunk.size() / 4);
            out.write(chunk);
        }
        file->megabytes = double(out.size()) / (1024.0 * 1024.0);
    }
    return *file;
}

// The generator puts all but ten games into one list file when its categories may
// hold them all.
ListFile &realList()
{
    static std::unique_ptr<ListFile> file;
    if (!file) {
        file = std::make_unique<ListFile>();
        GenerateCatalogue(file->dir.path(), 100010, 100000);
        for (const QString &name : QDir(file->dir.path()).entryList(QDir::Files, QDir::Size)) {
            file->path = file->dir.filePath(name); // the largest
            break;
        }
        file->megabytes = double(QFileInfo(file->path).size()) / (1024.0 * 1024.0);
    }
    return *file;
}

void measure(benchmark::State &state, ListFile &file, bool catalogue)
{
    if (file.path.isEmpty() || !resetPeak()) {
        state.SkipWithError("no file, or the peak cannot be measured here");
        return;
    }
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        const double before = statusMegabytes("VmRSS");
        resetPeak();
        state.ResumeTiming();
        if (catalogue) {
            TGameList list(u"List"_s, QString(), file.path);
            ReadListFile(list, 0, QFileInfo(file.path).absolutePath() + u'/');
            benchmark::DoNotOptimize(list.Count());
        } else {
            QFile in(file.path);
            if (!in.open(QIODevice::ReadOnly)) {
                state.SkipWithError("cannot open the file");
                return;
            }
            const std::optional<IniReader> reader = IniReader::read(in);
            benchmark::DoNotOptimize(reader ? reader->sectionCount() : 0);
        }
        state.PauseTiming();
        peak = std::max(peak, statusMegabytes("VmHWM") - before);
        state.ResumeTiming();
    }
    state.counters["file_MB"] = file.megabytes;
    state.counters["peak_MB"] = peak;
    state.counters["peak_per_file_size"] = peak / file.megabytes;
}

void BM_ReaderPeak_Random100MB(benchmark::State &state)
{
    measure(state, randomFile(), false);
}

void BM_ReaderPeak_RealList100000(benchmark::State &state)
{
    measure(state, realList(), false);
}

void BM_CataloguePeak_Random100MB(benchmark::State &state)
{
    measure(state, randomFile(), true);
}

void BM_CataloguePeak_RealList100000(benchmark::State &state)
{
    measure(state, realList(), true);
}

} // namespace

BENCHMARK(BM_ReaderPeak_Random100MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReaderPeak_RealList100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CataloguePeak_Random100MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CataloguePeak_RealList100000)->Unit(benchmark::kMillisecond)->Iterations(3);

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
