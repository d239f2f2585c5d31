// SPDX-License-Identifier: GPL-3.0-or-later
// The text shown under a hit, made from the bytes the content test read.
#include "search/SearchEngine.h"
#include "search/Snippet.h"

#include "TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The snippet with its match marked, as the list shows it in bold.
QString marked(const TSnippet &s)
{
    return s.text.left(s.matchStart) + "**" + s.text.mid(s.matchStart, s.matchLength) + "**"
           + s.text.mid(s.matchStart + s.matchLength);
}

const QString E = QString(QChar(0x2026)); // the ellipsis
const QString R = QString(QChar(0xfffd)); // the replacement character

} // namespace

class TSnippetTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void snippet_data();
    void snippet();
    void longTextIsCut();
    void engineHandsItOver();
    void pageTextFarBelowTheFirstMatch_data();
    void pageTextFarBelowTheFirstMatch();
    void htmlNames_data();
    void htmlNames();

private:
    TSnippet snippetOf(const QString &name, const QByteArray &data, const QString &text, bool whole = false,
                       bool caseSensitive = false);
    QTemporaryDir m_dir;
};

TSnippet TSnippetTest::snippetOf(const QString &name, const QByteArray &data, const QString &text, bool whole,
                                 bool caseSensitive)
{
    const QString path = m_dir.filePath(name);
    if (!testfiles::writeFile(path, data))
        return {};
    TTextFinder finder(text, whole, caseSensitive);
    if (!finder.FileContainsText(QFile::encodeName(path).constData()))
        return {};
    const QByteArray native = QFile::encodeName(name);
    return MakeSnippet(finder.lastMatch(), IsHtmlName(native.constData(), native.size()));
}

void TSnippetTest::snippet_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("whole");
    QTest::addColumn<QString>("expected");
    const qsizetype block = TTextFinder::BlockSize;

    QTest::newRow("plain text") << "a.txt" << QByteArray("the cat sat\non the\tmat") << "sat" << false
                                << "the cat **sat** on the mat";
    QTest::newRow("match as the file found it")
        << "a.txt" << QByteArray("A TITLE here") << "title" << false << "A **TITLE** here";
    QTest::newRow("tags dropped") << "a.htm" << QByteArray("<p>The <b>cat</b> sat</p>") << "sat" << false
                                  << "The cat **sat**";
    QTest::newRow("block tags part words")
        << "a.html" << QByteArray("<td>one</td><td>two</td>") << "two" << false << "one **two**";
    QTest::newRow("comments dropped") << "a.htm" << QByteArray("<!-- a > b --> text needle") << "needle" << false
                                      << "text **needle**";
    QTest::newRow("entities decoded") << "a.htm"
                                      << QByteArray("AT&amp;T &lt;b&gt; caf&eacute; &#233;t&#xE9;&nbsp;needle")
                                      << "needle" << false << QString("AT&T <b> caf\u00e9 \u00e9t\u00e9 **needle**");
    QTest::newRow("unknown entity kept") << "a.htm" << QByteArray("&bogus; needle") << "needle" << false
                                         << "&bogus; **needle**";
    // A page's snippet is text: the first match in it, else the text nearest the match.
    QTest::newRow("only in a tag: the text beside it")
        << "a.htm" << QByteArray("<a href=\"needle.htm\">link</a>") << "needle" << false << "****link";
    QTest::newRow("only in an entity: the text around it")
        << "a.htm" << QByteArray("x &amp; y") << "amp" << false << "x &**** y";
    QTest::newRow("in an attribute, then in the text")
        << "a.html"
        << QByteArray("<a href=\"http://www.apache.org/licenses/LICENSE-2.0\">Apache License, Version 2.0</a>")
        << "license" << false << "Apache **License**, Version 2.0";
    QTest::newRow("in a comment, then in the text")
        << "a.htm" << QByteArray("<!-- needle --><p>the needle</p>") << "needle" << false << "the **needle**";
    QTest::newRow("script and style are no text")
        << "a.htm" << QByteArray("<style>.needle{}</style><script>var needle;</script><p>a needle here</p>") << "needle"
        << false << "a **needle** here";
    QTest::newRow("only in a script: the text beside it")
        << "a.htm" << QByteArray("<p>before</p><SCRIPT>var needle = 1;</script><p>after</p>") << "needle" << false
        << "before ****after";
    QTest::newRow("an entity decoded beside the match")
        << "a.htm" << QByteArray("<a title=\"needle\">caf&eacute; needle</a>") << "needle" << false
        << "caf\u00e9 **needle**";
    QTest::newRow("whole words: the first whole one in the text")
        << "a.htm" << QByteArray("<a title=\"needle\">needles and needle</a>") << "needle" << true
        << "needles and **needle**";
    QTest::newRow("in a tag begun before the bytes")
        << "a.htm" << QByteArray("<div title=\"") + QByteArray(300, 'a') + " needle\">the needle</div>"
        << "needle" << false << E + "the **needle**";
    QTest::newRow("tags stay in a text file")
        << "a.txt" << QByteArray("<b>needle</b>") << "needle" << false << "<b>**needle**</b>";
    QTest::newRow("begins inside a tag") << "a.htm"
                                         << QByteArray("<div title=\"") + QByteArray(300, 'a') + "\">text needle</div>"
                                         << "needle" << false << E + "text **needle**";
    QTest::newRow("ends inside a tag") << "a.htm"
                                       << "needle more <a href=\"" + QByteArray(600, 'a') + "\">x</a>"
                                       << "needle" << false << "**needle** more" + E;
    QTest::newRow("match at the first byte")
        << "a.txt" << QByteArray("needle and more") << "needle" << true << "**needle** and more";
    QTest::newRow("match at the last byte")
        << "a.txt" << QByteArray("more and needle") << "needle" << true << "more and **needle**";
    QTest::newRow("match is the whole file") << "a.htm" << QByteArray("needle") << "needle" << true << "**needle**";
    QTest::newRow("across the block border") << "a.txt" << QByteArray(block - 8, '\n') + "word NEEDLE tail"
                                             << "needle" << false << E + "word **NEEDLE** tail";
    QTest::newRow("text before it in the last block") << "a.txt" << QByteArray(block - 3, '\n') + "word needle tail"
                                                      << "needle" << true << E + "word **needle** tail";
    QTest::newRow("ends at the block border, whole word")
        << "a.txt" << QByteArray(block - 11, '\n') + "word needle tail"
        << "needle" << true << E + "word **needle** tail";
    QTest::newRow("text after it in the next block")
        << "a.txt" << QByteArray(block - 11, '\n') + "word needle tail" + QByteArray(block, '\n') + "end"
        << "needle" << false << E + "word **needle** tail" + E;
    QTest::newRow("binary bytes") << "a.bin" << QByteArray("\0\x01\x02needle\xff\xfe\0rest", 16) << "needle" << false
                                  << "**needle**" + R + " rest";
    QTest::newRow("invalid UTF-8") << "a.txt" << QByteArray("caf\xe9 needle \xc3") << "needle" << true
                                   << "caf" + R + " **needle** " + R;
    QTest::newRow("cut inside a character")
        << "a.txt" << QByteArray(301, 'x') + QString(200, QChar(0xe9)).toUtf8() + " needle"
        << "needle" << true << E + QString(49, QChar(0xe9)) + " **needle**";
    const QString face = QString::fromUtf8("\xf0\x9f\x98\x80"); // two UTF-16 units
    QTest::newRow("cut between the halves of a character") << "a.txt" << face.repeated(100).toUtf8() + " needle"
                                                           << "needle" << true << E + face.repeated(24) + " **needle**";
}

void TSnippetTest::snippet()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    QFETCH(QString, text);
    QFETCH(bool, whole);
    QFETCH(QString, expected);
    const TSnippet s = snippetOf(name, data, text, whole);
    QCOMPARE(marked(s), expected);
}

void TSnippetTest::longTextIsCut()
{
    QByteArray words;
    for (int i = 0; i < 200; ++i)
        words += "word" + QByteArray::number(i) + " ";
    const TSnippet s = snippetOf("long.txt", words + "needle " + words, "needle", true);
    QVERIFY2(s.text.startsWith(E + "word"), qPrintable(s.text));
    QVERIFY2(s.text.endsWith(E), qPrintable(s.text));
    QCOMPARE(s.text.mid(s.matchStart, s.matchLength), QString("needle"));
    QVERIFY(s.matchStart <= 52); // about 50 characters before it
    QVERIFY(s.text.size() - s.matchStart - s.matchLength <= 152);
    QCOMPARE(s.text.mid(s.matchStart - 8, 8), QString("word199 "));
}

void TSnippetTest::engineHandsItOver()
{
    QVERIFY(testfiles::writeFile(m_dir.filePath("tree/page.htm"), "<h1>Title</h1><p>the needle&hellip;</p>"));
    QVERIFY(testfiles::writeFile(m_dir.filePath("tree/notes.txt"), "plain needle"));
    for (int threads : {1, 4}) {
        TSearchParams p;
        p.startFolder = m_dir.filePath("tree");
        p.text = "Needle";
        p.threads = threads;
        QMap<QString, QString> shown;
        TSearchEngine engine(p, nullptr);
        engine.setResultHandler([&](const TSearchHit &h) { shown[QFileInfo(h.path).fileName()] = marked(h.snippet); });
        QCOMPARE(engine.RunSearch(), 2);
        QCOMPARE(shown.value("page.htm"), QString("Title the **needle**\u2026"));
        QCOMPARE(shown.value("notes.txt"), QString("plain **needle**"));
    }
}

void TSnippetTest::pageTextFarBelowTheFirstMatch_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("begins");
    QTest::addColumn<QString>("ends");
    const QByteArray filler = "<p>" + QByteArray("words ").repeated(2000) + "</p>";
    QTest::newRow("in the text, far below a tag")
        << "<html><head><link rel=\"license\" href=\"l.htm\"></head><body>" + filler + "<p>the license</p></body>"
        << E + "words"
        << "words the **license**";
    QTest::newRow("past a long script, beyond a block border")
        << "<script>" + QByteArray("var license = 1; ").repeated(20000) + "</script><p>license terms</p>"
        << E + "**license** terms"
        << "**license** terms";
    QTest::newRow("past a long comment") << "<!-- " + QByteArray("old license ").repeated(30000)
                                                + "--><p>the license</p>"
                                         << E + "the **license**"
                                         << "the **license**";
    QTest::newRow("only in markup: the first, beside its text")
        << QByteArray("<p>intro</p><a href=\"license.htm\">terms</a>") + filler << "intro ****terms words"
        << "words" + E;
}

void TSnippetTest::pageTextFarBelowTheFirstMatch()
{
    QFETCH(QByteArray, page);
    QFETCH(QString, begins);
    QFETCH(QString, ends);
    QVERIFY(testfiles::writeFile(m_dir.filePath("far/page.htm"), page));
    QVERIFY(testfiles::writeFile(m_dir.filePath("far/page.txt"), page)); // no page: the first match as it is
    for (int threads : {1, 4}) {
        TSearchParams p;
        p.startFolder = m_dir.filePath("far");
        p.text = "License";
        p.threads = threads;
        QMap<QString, TSnippet> shown;
        TSearchEngine engine(p, nullptr);
        engine.setResultHandler([&](const TSearchHit &h) { shown[QFileInfo(h.path).fileName()] = h.snippet; });
        QCOMPARE(engine.RunSearch(), 2);
        const QString text = marked(shown.value("page.htm"));
        QVERIFY2(text.startsWith(begins) && text.endsWith(ends), qPrintable(text));
        QVERIFY(shown.value("page.txt").text.contains('<'));
    }
}

void TSnippetTest::htmlNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("html");
    QTest::newRow("htm") << "index.htm" << true;
    QTest::newRow("HTML in capitals") << "INDEX.HTML" << true;
    QTest::newRow("asp page") << "default.asp" << true;
    QTest::newRow("xhtml") << "a.b.xhtml" << true;
    QTest::newRow("text") << "notes.txt" << false;
    QTest::newRow("no extension") << "html" << false;
    QTest::newRow("htm in the middle") << "a.htm.bak" << false;
}

void TSnippetTest::htmlNames()
{
    QFETCH(QString, name);
    QFETCH(bool, html);
    const QByteArray n = name.toUtf8();
    QCOMPARE(IsHtmlName(n.constData(), n.size()), html);
}

QTEST_GUILESS_MAIN(TSnippetTest)
#include "tst_Snippet.moc"
