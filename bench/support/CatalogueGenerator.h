#pragma once

#include <QString>
#include <QTemporaryDir>

// Writes synthetic catalogues for the benchmarks: games with realistic names and
// Windows-like paths, in nested categories, as UTF-16LE list files the way the
// program writes them.
struct GeneratedCatalogue
{
    QString rootFile; // the root list file, "<directory>/Kelvaro.ini"
    int games = 0;
    int categories = 0;
    int listFiles = 0;
    qint64 bytes = 0; // total size of the list files
};

// Writes a catalogue of `games` games into `directory`: the root list holds a few
// games and top-level categories; each top-level category holds sub-categories of
// `gamesPerCategory` games each (two levels). Category list files are named
// relatively, beside the root list, so reader and writers find the same files.
// Raises std::runtime_error when a file cannot be written.
GeneratedCatalogue GenerateCatalogue(const QString &directory, int games,
                                     int gamesPerCategory = 200);

// Writes a catalogue of `games` games that all stand in the root list, with no
// category (the largest single list the menus and the game list must show).
GeneratedCatalogue GenerateRootListCatalogue(const QString &directory, int games);

// A catalogue of `games` games in 500 leaf categories (games / 500 each) below a few
// top-level ones, in a temporary directory of its own; written once per size and kept
// for the whole benchmark run.
struct BenchCatalogue
{
    QTemporaryDir dir;
    GeneratedCatalogue generated;
};
BenchCatalogue &CatalogueIn500Categories(int games);
