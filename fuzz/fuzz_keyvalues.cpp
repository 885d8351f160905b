// Steam's text key-values: library lists and app manifests.
#include "importers/KeyValues.h"
#include "importers/SourceReaders.h"

#include <cstddef>
#include <cstdint>

namespace {

int depthOf(const KeyValue &block)
{
    int deepest = 0;
    for (const KeyValue &child : block.children) {
        if (child.block)
            deepest = std::max(deepest, depthOf(child) + 1);
    }
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const KeyValuesDocument document = ParseKeyValues(bytes);
    // An error leaves no keys; blocks never nest deeper than the bound.
    if (!document.error.isEmpty() && !document.root.children.isEmpty())
        __builtin_trap();
    if (depthOf(document.root) > MaxKeyValuesDepth)
        __builtin_trap();

    for (const QString &folder : SteamLibraryFolders(bytes)) {
        if (!folder.startsWith(QLatin1Char('/')))
            __builtin_trap();
    }
    QString why;
    if (const std::optional<SteamApp> app =
            SteamAppFromManifest(bytes, QStringLiteral("70"), &why)) {
        // A game of this id, with a name fit for a list file and a folder in the library.
        if (app->id != QStringLiteral("70") || app->name.isEmpty() || !FitsListFile(app->name) ||
            app->installDir.contains(QLatin1Char('/')) || app->installDir == QStringLiteral(".."))
            __builtin_trap();
    } else if (why.isEmpty()) {
        __builtin_trap();
    }
    return 0;
}
