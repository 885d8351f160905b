// Windows shortcuts: the header, the ID list and its shell items, the link info, the
// string data and the extra blocks; then the fields the shell would report.
#include "platform/ShellLinkFormat.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<ShellLinkFormat::Link> link = ShellLinkFormat::parse(bytes);
    if (!link)
        return 0;
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("SystemRoot"), QStringLiteral("C:\\Windows"));
    const TLinkInfoW info = ShellLinkFormat::linkInfo(*link, QStringLiteral("/tmp"),
                                                      ShellLinkFormat::lookupIn(environment));
    for (const QString *text :
         {&info.Path, &info.Arguments, &info.Description, &info.WorkingDirectory, &info.IconPath}) {
        if (text->size() > 260)
            __builtin_trap();
    }
    return 0;
}
