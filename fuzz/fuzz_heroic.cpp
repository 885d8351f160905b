// Heroic's installed lists and store caches (JSON).
#include "importers/SourceReaders.h"

#include <QUrl>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    using Reader = QList<HeroicGame> (*)(QByteArrayView, QString *);
    for (const Reader read :
         {&HeroicEpicInstalled, &HeroicGogInstalled, &HeroicAmazonInstalled, &HeroicSideloaded}) {
        QString error;
        const QList<HeroicGame> games = read(bytes, &error);
        if (!error.isEmpty() && !games.isEmpty())
            __builtin_trap();
        for (const HeroicGame &game : games) {
            // The launch address is one address: no blank, no line break, and the app
            // name comes back whole.
            const QString address = HeroicLaunchAddress(game.runner, game.appName);
            if (!FitsListFile(address) || address.contains(QLatin1Char(' ')))
                __builtin_trap();
            const QString encoded = address.sliced(address.lastIndexOf(QLatin1Char('/')) + 1);
            if (QUrl::fromPercentEncoding(encoded.toLatin1()) != game.appName &&
                game.appName.isValidUtf16())
                __builtin_trap();
        }
    }
    const QHash<QString, QString> titles = HeroicTitles(bytes);
    for (auto it = titles.cbegin(); it != titles.cend(); ++it) {
        if (it.key().isEmpty() || it.value().isEmpty())
            __builtin_trap();
    }
    return 0;
}
