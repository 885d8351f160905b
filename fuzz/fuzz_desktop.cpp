// Desktop entries, their Exec lines, the shortcuts they are read as, and the splitting
// of parameter texts.
#include "platform/DesktopEntry.h"
#include "platform/DesktopEntryShortcut.h"
#include "platform/ShellWords.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = QString::fromUtf8(bytes);

    // Quoting what was split gives the same words back.
    const QStringList words = SplitShellWords(text);
    if (SplitShellWords(JoinShellWords(words)) != words)
        __builtin_trap();
    SplitWindowsArguments(text);

    const DesktopEntry entry = ParseDesktopEntry(bytes, QStringLiteral("de_AT.UTF-8@euro"));
    ExecFields fields;
    fields.files = words.mid(0, 4);
    fields.location = QStringLiteral("/apps/fuzz.desktop");
    const QStringList arguments = ExpandExecLine(entry, fields);
    if (!arguments.isEmpty() && arguments.first().isEmpty())
        __builtin_trap();

    const DesktopEntryLink link =
        DesktopEntryLinkFields(entry, fields.location, [](const QString &name) {
            return QStringLiteral("/usr/bin/") + name;
        });
    // The arguments of a shortcut split back into the Exec line's own.
    if (entry.type != QStringLiteral("Link")) {
        ExecFields none;
        none.location = fields.location;
        const QStringList expected = ExpandExecLine(entry, none).mid(1);
        if (SplitShellWords(link.arguments) != expected)
            __builtin_trap();
    }

    // Read as a shortcut: a program (or address) whenever it is one, its Name as title.
    const DesktopEntryShortcut shortcut =
        DesktopEntryShortcutOf(entry, fields.location, [](const QString &name) {
            return name.size() % 2 ? QStringLiteral("/usr/bin/") + name : QString();
        });
    if (shortcut.problem.isEmpty()) {
        if (shortcut.info.Path.isEmpty() || shortcut.title != entry.name ||
            shortcut.info.IconIndex != 0)
            __builtin_trap();
        if (!entry.icon.isEmpty() && shortcut.info.IconPath.isEmpty())
            __builtin_trap();
    } else if (!shortcut.info.Path.isEmpty()) {
        __builtin_trap();
    }
    return 0;
}
