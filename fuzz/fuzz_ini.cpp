// Parses arbitrary bytes as a list file, reads it, writes into it and checks that what
// the document holds survives serialising and parsing again. (fuzz_inireader checks the
// catalogue's own reader and writer against the document.)

#include "IniFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    IniFuzzInput input(data, size);
    const QString &section = input.section;
    const QString &key = input.key;
    const QString &value = input.value;
    IniDocument &doc = input.doc;
    const QStringList &sections = input.sections;

    // Unchanged, the document reads back the same.
    IniDocument again = IniDocument::parse(doc.serialize());
    check(again.readSections() == sections, "sections changed by a round trip");
    for (qsizetype i = 0; i < sections.size() && i < 16; ++i) {
        check(again.readString(sections[i], key, QStringLiteral("\1")) ==
                  doc.readString(sections[i], key, QStringLiteral("\1")),
              "value changed by a round trip");
    }

    // A written value reads back and damages no other section.
    doc.writeString(section, key, value);
    const QStringList written = doc.readSections();
    check(written.size() == sections.size() || written.size() == sections.size() + 1,
          "a write changed the other sections");
    check(written.first(sections.size()) == sections, "a write changed the other sections");
    IniDocument reread = IniDocument::parse(doc.serialize());
    check(reread.readSections() == written, "sections changed after a write");
    check(reread.readString(section, key, QString()) == readBack(value), "written value lost");

    // An erased section is gone, and only it.
    reread.eraseSection(section);
    QStringList expected = written;
    expected.removeIf(
        [&](const QString &name) { return name.compare(section, Qt::CaseInsensitive) == 0; });
    check(reread.readSections() == expected, "erase removed the wrong sections");
    check(IniDocument::parse(reread.serialize()).readSections() == expected,
          "sections changed after an erase");
    return 0;
}
