// Parses arbitrary bytes as a list file with the catalogue's read-only reader and the
// document, which must read the same; and the catalogue's writer must write the bytes
// the document gives for the same writes.

#include "IniFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    IniFuzzInput input(data, size);
    const QString &section = input.section;
    const QString &key = input.key;
    const QString &value = input.value;
    IniDocument &doc = input.doc;
    const QStringList &sections = input.sections;

    // The catalogue's reader reads what the document reads.
    const IniReader reader = IniReader::parse(input.bytes);
    check(reader.sectionCount() == sections.size(), "the reader found other sections");
    for (qsizetype i = 0; i < sections.size(); ++i) {
        check(reader.sectionName(i) == sections[i], "the reader found other sections");
        if (i >= 16)
            continue;
        for (const QString &name : {QStringLiteral("Type"), QStringLiteral("GameFile"), key})
            check(reader.readString(i, name, QStringLiteral("\1")) ==
                      doc.readString(sections[i], name, QStringLiteral("\1")),
                  "the reader read another value");
    }

    // A new list written by the catalogue's writer has the bytes a document gives for
    // the same writes, unless the writer handed over to the document.
    IniWriter writer;
    IniDocument fresh;
    for (qsizetype i = 0; i < sections.size() && i < 16; ++i) {
        const QString read = doc.readString(sections[i], key, value);
        for (const QString &name : {key, QStringLiteral("Type"), section}) {
            writer.writeString(sections[i], name, read);
            fresh.writeString(sections[i], name, read);
        }
    }
    writer.writeString(section, key, value);
    fresh.writeString(section, key, value);
    check(writer.handedOver() || writer.bytes() == fresh.serialize(),
          "the writer wrote other bytes than the document");

    return 0;
}
