#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>
#include <vector>

// The commit record of a save that replaces several files together.
//
// Once every new file has been written and synced beside its target under a temporary
// name, the journal naming every step (each rename of a temporary over its file, each
// removal) is written and synced, the steps are carried out, and the journal is
// removed. A kill at any moment then leaves one of three states behind:
// - no journal: either nothing was put in place yet (the temporaries are leftovers and
//   may go) or everything was;
// - a complete journal: the save committed; rollForward() carries out the steps that
//   were not done yet, each of which can be done again without harm;
// - an incomplete journal (cut short by the kill while it was written): the save never
//   committed; rollForward() removes the temporaries it names and every file stays old.
//
// The journal is text: a first line "Kelvaro commit journal 1", one line per step
// ("rename <temporary> <target>" or "remove <target>", paths percent-encoded UTF-8 so
// that blanks and line breaks cannot split them), and a last line "end <steps>
// <SHA-256 of everything before it in hex>". Anything else is incomplete.
namespace CommitJournal {

struct Step
{
    QString temporary; // empty: the target is removed
    QString target;

    bool operator==(const Step &) const = default;
};

struct Parsed
{
    // True when the journal is whole: the save committed.
    bool complete = false;
    // The steps that could be read: all of them when complete, those before the point
    // where the journal was cut off otherwise.
    std::vector<Step> steps;
};

// The journal's bytes for these steps.
QByteArray format(const std::vector<Step> &steps);
// Reads a journal's bytes. Never fails: what cannot be read makes it incomplete.
Parsed parse(QByteArrayView bytes);

// The journal of the catalogue whose root list is `rootListFile` (its full path as the
// reader resolves it): beside it, its name followed by ".journal".
QString pathFor(const QString &rootListFile);

// Writes the journal to `path` and syncs it and its directory. False on any failure
// (a partial file is removed again where possible).
bool write(const QString &path, const std::vector<Step> &steps);

struct Recovery
{
    bool found = false;     // a journal stood at the path
    bool committed = false; // it was complete: its steps were carried out
    int renamed = 0;        // temporaries renamed over their files
    int removed = 0;        // files removed as a step of the journal
    int discarded = 0;      // temporaries of an incomplete journal removed
};

// Finishes or undoes what the journal at `path` records (see above) and removes the
// journal. Only temporaries named as the writer names them beside their target
// (SafeFiles::isTemporaryName) are renamed or removed, and only regular files; a step
// whose temporary is gone was done already. Call it only while no other process can be
// saving the same catalogue (under the catalogue's lock).
Recovery rollForward(const QString &path);

} // namespace CommitJournal
