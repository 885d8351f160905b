#include "platform/QuietImageDecoding.h"

#include <QtGlobal>

#include <cstring>
#include <mutex>

namespace {

// Objects alive on this thread; the filter drops messages only where one is.
thread_local int quietDepth = 0;

// The filter is in place while any object lives on any thread, in front of the
// handler that was in place before.
std::mutex installation;
int objectsAlive = 0;
QtMessageHandler previousHandler = nullptr;

// The logging categories of Qt's image readers: the PNG, JPEG and GIF readers of Qt
// GUI, the SVG module and the image format plugins.
bool isImageReaderCategory(const char *category)
{
    if (!category)
        return false;
    for (const char *prefix : {"qt.gui.imageio", "qt.svg", "qt.imageformats"}) {
        const size_t length = std::strlen(prefix);
        if (std::strncmp(category, prefix, length) == 0 &&
            (category[length] == '\0' || category[length] == '.'))
            return true;
    }
    return false;
}

void filterImageReaderMessages(QtMsgType type, const QMessageLogContext &context,
                               const QString &message)
{
    if (quietDepth > 0 && type != QtFatalMsg && isImageReaderCategory(context.category))
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

QuietImageDecoding::QuietImageDecoding()
{
    ++quietDepth;
    const std::lock_guard lock(installation);
    if (objectsAlive++ == 0)
        previousHandler = qInstallMessageHandler(filterImageReaderMessages);
}

QuietImageDecoding::~QuietImageDecoding()
{
    --quietDepth;
    const std::lock_guard lock(installation);
    if (--objectsAlive == 0)
        qInstallMessageHandler(previousHandler);
}
