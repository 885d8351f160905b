#include "settings/SettingsForms.h"
#include "settings/SkinSwitcher.h"
#include "settings/SystemColors.h"
#include "support/TestMain.h"

#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <climits>

using namespace Qt::StringLiterals;

namespace {

using Number = std::optional<qint32>;

} // namespace

Q_DECLARE_METATYPE(std::optional<qint32>)

// The text forms of the stored settings and the skin names.
class TestSettingsForms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readInteger_data();
    void readInteger();
    void writeInteger_data();
    void writeInteger();
    void colors_data();
    void colors();
    void everyColorNameReadsBackAsItself();
    void systemColorsFollowThePalette_data();
    void systemColorsFollowThePalette();
    void skinNames();
    void switchSkin_data();
    void switchSkin();
};

void TestSettingsForms::readInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Number>("value");

    const Number none;
    QTest::newRow("zero") << u"0"_s << Number(0);
    QTest::newRow("decimal") << u"471"_s << Number(471);
    QTest::newRow("leading zeros") << u"007"_s << Number(7);
    QTest::newRow("minus") << u"-42"_s << Number(-42);
    QTest::newRow("plus") << u"+42"_s << Number(42);
    QTest::newRow("leading blanks") << u"   12"_s << Number(12);
    QTest::newRow("blanks before the sign") << u"  -5"_s << Number(-5);
    QTest::newRow("largest") << u"2147483647"_s << Number(INT_MAX);
    QTest::newRow("smallest") << u"-2147483648"_s << Number(INT_MIN);
    QTest::newRow("one past the largest") << u"2147483648"_s << none;
    QTest::newRow("one past the smallest") << u"-2147483649"_s << none;
    QTest::newRow("far too long") << u"99999999999999999999999"_s << none;
    QTest::newRow("$ hexadecimal") << u"$FF"_s << Number(255);
    QTest::newRow("lower-case digits") << u"$c0ffee"_s << Number(0xC0FFEE);
    QTest::newRow("x prefix") << u"x1F"_s << Number(31);
    QTest::newRow("X prefix") << u"X1f"_s << Number(31);
    QTest::newRow("0x prefix") << u"0x10"_s << Number(16);
    QTest::newRow("0X prefix") << u"0X10"_s << Number(16);
    QTest::newRow("eight digits give the bits") << u"$FFFFFFFF"_s << Number(-1);
    QTest::newRow("high bit") << u"$80000000"_s << Number(INT_MIN);
    QTest::newRow("negated hexadecimal") << u"-$10"_s << Number(-16);
    QTest::newRow("nine digits") << u"$100000000"_s << none;
    QTest::newRow("nine digits, leading zero") << u"$000000001"_s << none;
    QTest::newRow("prefix without digits") << u"$"_s << none;
    QTest::newRow("0x without digits") << u"0x"_s << none;
    QTest::newRow("empty") << QString() << none;
    QTest::newRow("blanks only") << u"   "_s << none;
    QTest::newRow("sign only") << u"-"_s << none;
    QTest::newRow("two signs") << u"+-1"_s << none;
    QTest::newRow("blank after the sign") << u"- 5"_s << none;
    QTest::newRow("trailing blank") << u"12 "_s << none;
    QTest::newRow("tab is no blank") << u"\t1"_s << none;
    QTest::newRow("letter after") << u"12a"_s << none;
    QTest::newRow("letter before") << u"a12"_s << none;
    QTest::newRow("fraction") << u"1.5"_s << none;
    QTest::newRow("exponent") << u"1e3"_s << none;
    QTest::newRow("hexadecimal letter in decimal") << u"1F"_s << none;
    QTest::newRow("blank inside hexadecimal") << u"$ 1"_s << none;
    QTest::newRow("Arabic-Indic digits") << u"\u0661\u0662"_s << none;
    QTest::newRow("full-width digits") << u"\uFF11\uFF12"_s << none;
}

void TestSettingsForms::readInteger()
{
    QFETCH(QString, text);
    QFETCH(Number, value);
    QCOMPARE(ParseIntegerText(text), value);
}

void TestSettingsForms::writeInteger_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0 << u"0"_s;
    QTest::newRow("positive") << 265 << u"265"_s;
    QTest::newRow("negative") << -1 << u"-1"_s;
    QTest::newRow("smallest") << INT_MIN << u"-2147483648"_s;
    QTest::newRow("largest") << INT_MAX << u"2147483647"_s;
}

void TestSettingsForms::writeInteger()
{
    QFETCH(int, value);
    QFETCH(QString, text);
    QCOMPARE(FormatIntegerText(value), text);
    QCOMPARE(ParseIntegerText(text), Number(value));
}

void TestSettingsForms::colors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Number>("value");
    QTest::addColumn<QString>("writtenBack");

    using namespace TColors;
    QTest::newRow("clWindow") << u"clWindow"_s << Number(system(5)) << u"clWindow"_s;
    QTest::newRow("name in lower case") << u"clwindow"_s << Number(system(5)) << u"clWindow"_s;
    QTest::newRow("name in upper case")
        << u"CL3DDKSHADOW"_s << Number(system(21)) << u"cl3DDkShadow"_s;
    QTest::newRow("decimal white") << u"16777215"_s << Number(rgb(255, 255, 255)) << u"clWhite"_s;
    QTest::newRow("RGB without a name kept")
        << u"$00C08040"_s << Number(rgb(0x40, 0x80, 0xC0)) << u"$00C08040"_s;
    QTest::newRow("its decimal text")
        << u"12615744"_s << Number(rgb(0x40, 0x80, 0xC0)) << u"$00C08040"_s;
    QTest::newRow("lower-case hexadecimal")
        << u"$00c08040"_s << Number(rgb(0x40, 0x80, 0xC0)) << u"$00C08040"_s;
    QTest::newRow("system colour by number")
        << u"$FF000005"_s << Number(system(5)) << u"clWindow"_s;
    QTest::newRow("system colour, negative decimal")
        << u"-16777211"_s << Number(system(5)) << u"clWindow"_s;
    QTest::newRow("system index without a name")
        << u"$FF000019"_s << Number(system(25)) << u"$FF000019"_s;
    QTest::newRow("clNone") << u"clNone"_s << Number(None) << u"clNone"_s;
    QTest::newRow("clDefault") << u"CLDEFAULT"_s << Number(Default) << u"clDefault"_s;
    QTest::newRow("clMoneyGreen") << u"clmoneygreen"_s << Number(rgb(192, 220, 192))
                                  << u"clMoneyGreen"_s;
    QTest::newRow("black is a name") << u"0"_s << Number(0) << u"clBlack"_s;
    QTest::newRow("other high byte") << u"$02123456"_s << Number(0x02123456) << u"$02123456"_s;
    QTest::newRow("unknown name") << u"clBogus"_s << Number() << QString();
    QTest::newRow("name with a blank") << u"clWindow "_s << Number() << QString();
    QTest::newRow("dotless i is no i") << u"clW\u0131ndow"_s << Number() << QString();
    QTest::newRow("empty") << QString() << Number() << QString();
}

void TestSettingsForms::colors()
{
    QFETCH(QString, text);
    QFETCH(Number, value);
    QFETCH(QString, writtenBack);
    const std::optional<TColor> read = ParseColorText(text);
    QCOMPARE(read, value);
    if (read)
        QCOMPARE(FormatColorText(*read), writtenBack);
}

void TestSettingsForms::everyColorNameReadsBackAsItself()
{
    // No value has two names, and each name reads to the value that writes it.
    QSet<TColor> values;
    for (int i = 0; i < ColorNameCount; ++i) {
        const QString name = ColorNameAt(i);
        const std::optional<TColor> value = ColorFromName(name.toUpper());
        QVERIFY2(value, qPrintable(name));
        QVERIFY2(!values.contains(*value), qPrintable(name));
        values.insert(*value);
        QCOMPARE(FormatColorText(*value), name);
    }
    QCOMPARE(values.size(), 52);
}

void TestSettingsForms::systemColorsFollowThePalette_data()
{
    QTest::addColumn<int>("color");
    QTest::addColumn<QColor>("expected"); // invalid: the control keeps its own

    QTest::newRow("clWindow: base") << TColors::system(5) << QColor(1, 1, 1);
    QTest::newRow("clWindowText: text") << TColors::system(8) << QColor(2, 2, 2);
    QTest::newRow("clBtnFace: button") << TColors::system(15) << QColor(3, 3, 3);
    QTest::newRow("clHighlight") << TColors::system(13) << QColor(4, 4, 4);
    QTest::newRow("clGrayText: disabled text") << TColors::system(17) << QColor(5, 5, 5);
    QTest::newRow("clInfoBk: tool tip base") << TColors::system(24) << QColor(6, 6, 6);
    QTest::newRow("index without a colour") << TColors::system(25) << QColor();
    QTest::newRow("index past the table") << TColors::system(99) << QColor();
    QTest::newRow("RGB as it is") << TColors::rgb(0x40, 0x80, 0xC0) << QColor(0x40, 0x80, 0xC0);
    QTest::newRow("clNone") << TColors::None << QColor();
    QTest::newRow("clDefault") << TColors::Default << QColor();
}

void TestSettingsForms::systemColorsFollowThePalette()
{
    QFETCH(int, color);
    QFETCH(QColor, expected);
    QPalette palette;
    palette.setColor(QPalette::Base, QColor(1, 1, 1));
    palette.setColor(QPalette::Text, QColor(2, 2, 2));
    palette.setColor(QPalette::Button, QColor(3, 3, 3));
    palette.setColor(QPalette::Highlight, QColor(4, 4, 4));
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(5, 5, 5));
    palette.setColor(QPalette::ToolTipBase, QColor(6, 6, 6));
    const std::optional<QColor> resolved = ResolveColor(color, palette);
    QCOMPARE(resolved.has_value(), expected.isValid());
    if (resolved)
        QCOMPARE(*resolved, expected);
}

void TestSettingsForms::skinNames()
{
    const QStringList registered = TSkinSwitcher::registeredNames();
    QCOMPARE(registered.size(), 27);
    QCOMPARE(registered.first(), u"Default"_s);
    QCOMPARE(TSkinSwitcher::menuOrder(), (QStringList{u"Default"_s,    u"Aluminum"_s,
                                                      u"Athen"_s,      u"Dream"_s,
                                                      u"Eos"_s,        u"Miranda"_s,
                                                      u"Monai"_s,      u"MonaiXP"_s,
                                                      u"Nexos2"_s,     u"Nexos3"_s,
                                                      u"Nexos4"_s,     u"Nexos5"_s,
                                                      u"NexosX"_s,     u"Office11Adaptive"_s,
                                                      u"Office2003"_s, u"OfficeC"_s,
                                                      u"OfficeK"_s,    u"OfficeXP"_s,
                                                      u"Relifer"_s,    u"Roma"_s,
                                                      u"SentimoX"_s,   u"Stripes"_s,
                                                      u"Tristan"_s,    u"Tristan2"_s,
                                                      u"Whidbey"_s,    u"Xito"_s,
                                                      u"Zezio"_s}));
    TSkinSwitcher switcher;
    QCOMPARE(switcher.currentName(), u"Default"_s);
    QCOMPARE(switcher.objectName(), u"KVSkin"_s);
}

void TestSettingsForms::switchSkin_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("changed");

    QTest::newRow("registered") << u"Default"_s << u"Dream"_s << u"Dream"_s << true;
    QTest::newRow("any case") << u"Default"_s << u"oFFICExp"_s << u"OfficeXP"_s << true;
    QTest::newRow("back to Default") << u"Dream"_s << u"DEFAULT"_s << u"Default"_s << true;
    QTest::newRow("the same again") << u"Dream"_s << u"dream"_s << u"Dream"_s << false;
    QTest::newRow("unknown") << u"Dream"_s << u"Aqua"_s << u"Dream"_s << false;
    QTest::newRow("empty") << u"Roma"_s << QString() << u"Roma"_s << false;
    QTest::newRow("blank around") << u"Roma"_s << u" Eos"_s << u"Roma"_s << false;
    QTest::newRow("Kelvin sign is no K")
        << u"Default"_s << u"Office\u212A"_s << u"Default"_s << false;
}

void TestSettingsForms::switchSkin()
{
    QFETCH(QString, from);
    QFETCH(QString, name);
    QFETCH(QString, current);
    QFETCH(bool, changed);

    TSkinSwitcher switcher;
    QVERIFY(switcher.setSkin(from));
    QSignalSpy spy(&switcher, &TSkinSwitcher::skinChanged);
    switcher.setSkin(name);
    QCOMPARE(switcher.currentName(), current);
    QCOMPARE(spy.size(), changed ? 1 : 0);
    if (changed)
        QCOMPARE(spy.first().first().toString(), current);
}

KELVARO_TEST_MAIN(TestSettingsForms)
#include "tst_settingsforms.moc"
