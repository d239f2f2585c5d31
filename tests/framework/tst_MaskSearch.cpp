// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/MaskSearch.h"

#include <QtTest>

#include <vector>

class TMaskSearchTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void matchesText_data();
    void matchesText();
    void matchMask_data();
    void matchMask();
    void emptyNameAndEmptyList();
    void caseSensitiveFlags();
    void linearWork_data();
    void linearWork();
};

void TMaskSearchTest::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("extend");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("empty text") << "" << true << QStringList{"*"};
    QTest::newRow("comma and semicolon alike") << "*.htm, *.html" << true << QStringList{"*.htm", "*.html"};
    QTest::newRow("semicolons") << "*.htm;*.html" << true << QStringList{"*.htm", "*.html"};
    QTest::newRow("lowered and sorted") << "*.TXT;*.Htm" << true << QStringList{"*.htm", "*.txt"};
    QTest::newRow("plain word widened") << "htm" << true << QStringList{"*htm*"};
    QTest::newRow("question mark gets a star") << "ab?" << true << QStringList{"ab?*"};
    QTest::newRow("leading star gets a star") << "*abc" << true << QStringList{"*abc*"};
    QTest::newRow("dotted name unchanged") << "index.htm" << true << QStringList{"index.htm"};
    QTest::newRow("trailing star unchanged") << "ab*" << true << QStringList{"ab*"};
    QTest::newRow("double separator: empty item") << "*.htm;;" << true << QStringList{"**", "*.htm"};
    QTest::newRow("blank item") << "*.htm; ;*.txt" << true << QStringList{"**", "*.htm", "*.txt"};
    QTest::newRow("single trailing separator") << "*.htm;" << true << QStringList{"*.htm"};
    QTest::newRow("control characters trimmed") << "\t*.htm\r\n" << true << QStringList{"*.htm"};
    QTest::newRow("duplicates kept") << "*.htm;*.HTM" << true << QStringList{"*.htm", "*.htm"};
    QTest::newRow("no widening") << "htm;ab?" << false << QStringList{"ab?", "htm"};
    QTest::newRow("blank text is one empty item") << "  " << true << QStringList{"**"};
}

void TMaskSearchTest::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, extend);
    QFETCH(QStringList, expected);
    QStringList masks{"left over"};
    ParseMasks(text, masks, extend, false);
    QCOMPARE(masks, expected);
}

void TMaskSearchTest::matchesText_data()
{
    QTest::addColumn<QString>("masks");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("expected");
    QTest::newRow("empty mask text, any name") << ""
                                               << "anything.bin" << true;
    QTest::newRow("extension") << "*.htm"
                               << "page.htm" << true;
    QTest::newRow("extension, other case") << "*.htm"
                                           << "PAGE.HTM" << true;
    QTest::newRow("longer extension") << "*.htm"
                                      << "page.html" << false;
    QTest::newRow("star-dot-star, no dot") << "*.*"
                                           << "README" << false;
    QTest::newRow("star-dot-star, dot") << "*.*"
                                        << "a.b" << true;
    QTest::newRow("star-dot-star, dot at end") << "*.*"
                                               << "a." << true;
    QTest::newRow("widened word inside") << "htm"
                                         << "page.html" << true;
    QTest::newRow("widened word at start") << "htm"
                                           << "htmlhelp.txt" << true;
    QTest::newRow("widened word absent") << "htm"
                                         << "page.txt" << false;
    QTest::newRow("dotted word, same name") << "index.htm"
                                            << "index.htm" << true;
    QTest::newRow("dotted word, same name other case") << "index.htm"
                                                       << "INDEX.HTM" << true;
    QTest::newRow("dotted word, longer name") << "index.htm"
                                              << "myindex.htm" << false;
    QTest::newRow("dotted word, name inside") << "index.htm"
                                              << "index.html" << false;
    QTest::newRow("comma list, second") << "*.htm, *.html"
                                        << "a.html" << true;
    QTest::newRow("empty item matches all") << "*.htm;;"
                                            << "a.gif" << true;
    QTest::newRow("blank item matches all") << "*.htm; ;*.txt"
                                            << "a.gif" << true;
    QTest::newRow("trailing separator adds nothing") << "*.htm;"
                                                     << "a.gif" << false;
    QTest::newRow("first occurrence only") << "*.htm"
                                           << "a.htm.htm" << false;
    QTest::newRow("star in the middle") << "index*.htm"
                                        << "index2.htm" << true;
    QTest::newRow("question mark at end") << "*.ht?"
                                          << "a.htm" << true;
    QTest::newRow("question mark, one char") << "file?.htm"
                                             << "file1.htm" << true;
    QTest::newRow("question mark, no char") << "file?.htm"
                                            << "file.htm" << false;
    QTest::newRow("widened question mark, one more") << "ab?"
                                                     << "abc" << true;
    QTest::newRow("widened question mark, two more") << "ab?"
                                                     << "abcd" << true;
    QTest::newRow("widened question mark, none") << "ab?"
                                                 << "ab" << false;
    QTest::newRow("exe list, upper name") << "*.exe;*.lnk"
                                          << "SETUP.EXE" << true;
    QTest::newRow("exe list, longer name") << "*.exe;*.lnk"
                                           << "setup.exe.txt" << false;
    QTest::newRow("non-ASCII lowered") << "*.HTM"
                                       << "CAFÉ.htm" << true;
    QTest::newRow("non-ASCII mask lowered") << "CAFÉ*"
                                            << "café.htm" << true;
    QTest::newRow("sharp s kept") << "*ß*"
                                  << "STRAßE.txt" << true;
    QTest::newRow("two stars in a row") << "a**b.txt"
                                        << "ab.txt" << true;
    QTest::newRow("literal first, no star") << "a*.txt"
                                            << "ba.txt" << false;
}

void TMaskSearchTest::matchesText()
{
    QFETCH(QString, masks);
    QFETCH(QString, name);
    QFETCH(bool, expected);
    QCOMPARE(MatchesMaskText(name, masks), expected);
}

void TMaskSearchTest::matchMask_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<bool>("expected");
    QTest::newRow("star") << "*"
                          << "" << true << true;
    QTest::newRow("empty mask") << ""
                                << "a" << true << false;
    QTest::newRow("empty mask, inexact") << ""
                                         << "a" << false << false;
    QTest::newRow("plain, exact, inside") << "dex"
                                          << "index" << true << false;
    QTest::newRow("plain, inexact, inside") << "dex"
                                            << "index" << false << true;
    QTest::newRow("plain, inexact, absent") << "xed"
                                            << "index" << false << false;
    QTest::newRow("question mark past the end") << "a??"
                                                << "ab" << true << false;
    QTest::newRow("trailing star after literal") << "a*"
                                                 << "a" << true << true;
    QTest::newRow("star-dot-star without dot") << "*.*"
                                               << "readme" << true << false;
}

void TMaskSearchTest::matchMask()
{
    QFETCH(QString, mask);
    QFETCH(QString, name);
    QFETCH(bool, exact);
    QFETCH(bool, expected);
    QCOMPARE(MatchMask(name, mask, exact), expected);
}

void TMaskSearchTest::emptyNameAndEmptyList()
{
    QVERIFY(MatchesMasks(QString(), QStringList(), true, false));
    QVERIFY(MatchesMasks(QString(), QStringList{"*.htm"}, true, false));
    QVERIFY(!MatchesMasks(QStringLiteral("a.htm"), QStringList(), true, false));
}

void TMaskSearchTest::caseSensitiveFlags()
{
    QStringList masks;
    ParseMasks(QStringLiteral("*.HTM"), masks, true, true);
    QCOMPARE(masks, QStringList{"*.HTM"});
    QVERIFY(MatchesMasks(QStringLiteral("A.HTM"), masks, true, true));
    QVERIFY(!MatchesMasks(QStringLiteral("a.htm"), masks, true, true));
    QVERIFY(!MatchesMasks(QStringLiteral("A.HTM"), masks, true, false));
}

void TMaskSearchTest::linearWork_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("expected");
    const QString as(10000, QLatin1Char('a'));
    QTest::newRow("many stars, no b") << "*a*a*a*a*b" << as << false;
    QTest::newRow("many stars, b at end") << "*a*a*a*a*b" << as + "b" << true;
    QTest::newRow("question marks and stars") << "*?a*?a*?a*?a*?b*" << as << false;
    QTest::newRow("long literal, no match") << "*aaaaaaaaaaaaaaaaaaaaaaab*" << as << false;
}

namespace {

// A character that counts its comparisons: the matcher's work, without a clock.
struct TCountedChar
{
    constexpr TCountedChar(char16_t c = 0) : code(c) {}
    friend bool operator==(TCountedChar a, TCountedChar b)
    {
        ++comparisons;
        return a.code == b.code;
    }
    char16_t code;
    static inline qint64 comparisons = 0;
};

qint64 comparisonsFor(const QString &name, const QString &mask, bool *matched)
{
    const auto counted = [](const QString &s) { return std::vector<TCountedChar>(s.utf16(), s.utf16() + s.size()); };
    const std::vector<TCountedChar> n = counted(name), m = counted(mask);
    TCountedChar::comparisons = 0;
    *matched = MaskMatch::matchMask(n.data(), qsizetype(n.size()), m.data(), qsizetype(m.size()), true);
    return TCountedChar::comparisons;
}

} // namespace

void TMaskSearchTest::linearWork()
{
    QFETCH(QString, mask);
    QFETCH(QString, name);
    QFETCH(bool, expected);
    QCOMPARE(MatchesMaskText(name, mask), expected);
    QStringList masks;
    ParseMasks(mask, masks, true, false);
    QCOMPARE(masks.size(), 1);
    // A backtracking matcher makes about name^stars comparisons here. Ours looks
    // at each place of the name at most once per mask character, and twice the
    // name costs twice the work (give or take the mask's reach at the end).
    bool matched = false;
    const qint64 once = comparisonsFor(name, masks.first(), &matched);
    QCOMPARE(matched, expected);
    QVERIFY2(once <= (name.size() + 1) * (masks.first().size() + 1), qPrintable(QString::number(once)));
    const QString doubled = expected ? name.chopped(1) + name : name + name;
    const qint64 twice = comparisonsFor(doubled, masks.first(), &matched);
    QCOMPARE(matched, expected);
    const qint64 reach = masks.first().size() + 1;
    QVERIFY2(twice <= 2 * once + reach * reach, qPrintable(QString("%1 then %2").arg(once).arg(twice)));
}

QTEST_GUILESS_MAIN(TMaskSearchTest)
#include "tst_MaskSearch.moc"
