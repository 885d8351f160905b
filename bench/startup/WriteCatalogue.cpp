// Writes one catalogue of the start-up benchmark with the benchmarks' own generator:
//   startup_catalogue <directory> <games> [<leaf categories> | root]
// "root" puts every game into the root list; a number of leaf categories spreads the
// games over that many categories below a few top-level ones (a few stay in the root).

#include "support/CatalogueGenerator.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fputs("usage: startup_catalogue <directory> <games> [<categories> | root]\n", stderr);
        return 2;
    }
    const QString directory = QString::fromLocal8Bit(argv[1]);
    const int games = std::atoi(argv[2]);
    const QString layout = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    try {
        GeneratedCatalogue written;
        if (layout == QLatin1String("root")) {
            written = GenerateRootListCatalogue(directory, games);
        } else {
            const int categories = layout.isEmpty() ? 500 : layout.toInt();
            written = GenerateCatalogue(directory, games,
                                        categories > 0 ? std::max(1, games / categories) : games);
        }
        std::printf("%d games, %d categories, %d list files, %lld bytes\n", written.games,
                    written.categories, written.listFiles, static_cast<long long>(written.bytes));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "startup_catalogue: %s\n", error.what());
        return 1;
    }
    return 0;
}
