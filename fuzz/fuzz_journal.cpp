// The commit journal's reader: any bytes read without a crash, and what it reads of
// them writes back as a journal that reads complete, with the same steps.
#include "platform/CommitJournal.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const CommitJournal::Parsed parsed =
        CommitJournal::parse(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    const CommitJournal::Parsed again = CommitJournal::parse(CommitJournal::format(parsed.steps));
    if (!again.complete || again.steps != parsed.steps)
        std::abort();
    return 0;
}
