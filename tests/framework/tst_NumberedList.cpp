// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/NumberedList.h"

#include "framework/IniFile.h"

#include "TestFiles.h"

#include <QTemporaryDir>
#include <QTest>

#include <optional>

class TNumberedListTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void valuesReadBackTheSame_data();
    void valuesReadBackTheSame();
    void storedValuesRead_data();
    void storedValuesRead();
    void refused_data();
    void refused();
    void itemKeysCloseGaps();
    void indexedKeysInFileOrder();
    void tooLongValuesKeptWhole();
    void plainValues();

private:
    QString path() const { return m_dir->filePath("Pagelens.ini"); }
    std::optional<QTemporaryDir> m_dir;
};

void TNumberedListTest::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
}

// Each value goes to the file and comes back from a fresh read of it.
void TNumberedListTest::valuesReadBackTheSame_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QByteArray>("line"); // as the file holds it
    QTest::newRow("plain path") << "/web/docs" << QByteArray("Item_0=/web/docs");
    QTest::newRow("blank at the start") << " lead" << QByteArray("Item_0=\" lead\"");
    QTest::newRow("blank at the end") << "/web/trail " << QByteArray("Item_0=\"/web/trail \"");
    QTest::newRow("tab at the end") << "/web/t\t" << QByteArray("Item_0=\"/web/t\t\"");
    QTest::newRow("only a blank") << " " << QByteArray("Item_0=\" \"");
    QTest::newRow("quotes around a word") << "\"cat\"" << QByteArray("Item_0=\"cat\"");
    QTest::newRow("quotes around blanks") << "\" cat \"" << QByteArray("Item_0=\"\" cat \"\"");
    QTest::newRow("one quote, at the start") << "\" x" << QByteArray("Item_0=\" x");
    QTest::newRow("equals and bar") << "/web/a=b|c" << QByteArray("Item_0=/web/a=b|c");
    QTest::newRow("comment signs") << ";#x" << QByteArray("Item_0=;#x");
    QTest::newRow("two quotes") << "\"\"" << QByteArray("Item_0=\"\"");
    QTest::newRow("longest") << QString(TIniFile::StringLimit, QChar(0x00e9))
                             << QByteArray("Item_0=") + QString(TIniFile::StringLimit, QChar(0x00e9)).toUtf8();
}

void TNumberedListTest::valuesReadBackTheSame()
{
    QFETCH(QString, item);
    QFETCH(QByteArray, line);
    QVERIFY(TNumberedList::IsStorable(item));
    const TNumberedList list = TNumberedList::Items("Bookmarks", 20);
    {
        TIniFile ini(path());
        QCOMPARE(list.Write(ini, {item, "/next"}), 2);
        QVERIFY(ini.UpdateFile());
    }
    QVERIFY(testfiles::readFile(path()).contains("\n" + line + "\nItem_1=/next\n"));
    const TIniFile again(path());
    QCOMPARE(list.Read(again).items, (QStringList{item, "/next"}));
}

// Files written by hand or by earlier versions read as they stand unless a
// value's quotes protect blanks.
void TNumberedListTest::storedValuesRead_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("item");
    QTest::newRow("quoted word") << QByteArray("\"quoted\"") << "\"quoted\"";
    QTest::newRow("quoted command line") << QByteArray("\"/usr/bin/x\" \"%1\"") << "\"/usr/bin/x\" \"%1\"";
    QTest::newRow("blanks in quotes") << QByteArray("\"  a \"") << "  a ";
    QTest::newRow("blanks around the value") << QByteArray("   /web/a   ") << "/web/a";
    QTest::newRow("lone quote") << QByteArray("\"") << "\"";
}

void TNumberedListTest::storedValuesRead()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, item);
    QVERIFY(testfiles::writeFile(path(), "[TextHistory]\nItem_0=" + value + "\n"));
    const TIniFile ini(path());
    QCOMPARE(TNumberedList::Items("TextHistory", 9).Read(ini).items, QStringList{item});
}

void TNumberedListTest::refused_data()
{
    QTest::addColumn<QString>("item");
    QTest::newRow("empty") << "";
    QTest::newRow("line feed") << "a\nb";
    QTest::newRow("carriage return") << "a\rb";
    QTest::newRow("longer than a value") << QString(TIniFile::StringLimit + 1, 'x');
    QTest::newRow("too long once quoted") << QString(TIniFile::StringLimit - 1, 'x') + " ";
    QTest::newRow("lone surrogate") << QString(QChar(0xd800));
}

void TNumberedListTest::refused()
{
    QFETCH(QString, item);
    QVERIFY(!TNumberedList::IsStorable(item));
    {
        TIniFile ini(path());
        QCOMPARE(TNumberedList::Items("PathHistory", 9).Write(ini, {"/a", item, "/b"}), 2);
        QVERIFY(ini.UpdateFile());
    }
    const TIniFile again(path());
    QCOMPARE(again.ReadSection("PathHistory"), (QStringList{"Item_0", "Item_1"}));
    QCOMPARE(TNumberedList::Items("PathHistory", 9).Read(again).items, (QStringList{"/a", "/b"}));
}

void TNumberedListTest::itemKeysCloseGaps()
{
    QVERIFY(testfiles::writeFile(path(), "[Bookmarks]\nItem_7=/c\nitem_0=/a\nItem_3=\nItem_5=/b\n"
                                         "Item_20=/beyond\nKeep=no\n[Other]\nItem_1=/other\n"));
    const TNumberedList list = TNumberedList::Items("bookmarks", 20);
    {
        TIniFile ini(path());
        const QStringList items = list.Read(ini).items;
        QCOMPARE(items, (QStringList{"/a", "/b", "/c"}));
        QCOMPARE(list.Write(ini, items), 3);
        QVERIFY(ini.UpdateFile());
    }
    const TIniFile ini(path());
    QCOMPARE(ini.ReadSection("Bookmarks"), (QStringList{"Item_0", "Item_1", "Item_2"}));
    QCOMPARE(ini.ReadString("Other", "Item_1", ""), QString("/other"));
    QCOMPARE(TNumberedList::Items("Bookmarks", 2).Read(ini).items, (QStringList{"/a", "/b"}));
}

void TNumberedListTest::indexedKeysInFileOrder()
{
    QVERIFY(testfiles::writeFile(path(), "[Programs]\n5=Edit \xE2\x80\xA2 /usr/bin/ed\n7=\n"
                                         "x=Env \xE2\x80\xA2 /usr/bin/env a=b\n[File]\nAutoLoad=/x.htm\n"));
    const TNumberedList list = TNumberedList::Indexed("Programs");
    const QStringList expected{QString::fromUtf8("Edit \xE2\x80\xA2 /usr/bin/ed"),
                               QString::fromUtf8("Env \xE2\x80\xA2 /usr/bin/env a=b")};
    {
        TIniFile ini(path());
        QCOMPARE(list.Read(ini).items, expected);
        QCOMPARE(list.Write(ini, expected + QStringList{"Two\nlines \xE2\x80\xA2 /bin/x"}), 2);
        QVERIFY(ini.UpdateFile());
    }
    const QByteArray text = testfiles::readFile(path());
    QVERIFY2(text.contains("[Programs]\n0=Edit \xE2\x80\xA2 /usr/bin/ed\n1=Env \xE2\x80\xA2 /usr/bin/env a=b\n"), text);
    QVERIFY(!text.contains("lines"));
    QVERIFY(text.contains("AutoLoad=/x.htm"));
}

// A value longer than a read returns is no entry (a cut copy names another
// path) and is written back whole after the entries, while there is room.
void TNumberedListTest::tooLongValuesKeptWhole()
{
    const QByteArray tooLong = "/" + QByteArray(2000, 'x');
    QVERIFY(testfiles::writeFile(path(), "[Bookmarks]\nItem_0=/a\nItem_1 = " + tooLong + "  \nItem_2=/b\n"));
    const TNumberedList list = TNumberedList::Items("Bookmarks", 3);
    {
        TIniFile ini(path());
        const TNumberedList::TValues values = list.Read(ini);
        QCOMPARE(values.items, (QStringList{"/a", "/b"}));
        QCOMPARE(values.unheld, QStringList{QString::fromLatin1(tooLong)});
        QCOMPARE(list.Write(ini, {"/b", "/c"}, values.unheld), 3);
        QVERIFY(ini.UpdateFile());
    }
    QVERIFY(testfiles::readFile(path()).contains("Item_0=/b\nItem_1=/c\nItem_2=" + tooLong + "\n"));
}

void TNumberedListTest::plainValues()
{
    const QString longest(TIniFile::StringLimit, QChar(0x00e9));
    QVERIFY(IsStorableValue(longest));
    QVERIFY(IsStorableValue(QString()));
    QVERIFY(!IsStorableValue(longest + "x"));
    QVERIFY(!IsStorableValue("a\nb"));
    QVERIFY(!IsStorableValue(" lead"));
}

QTEST_GUILESS_MAIN(TNumberedListTest)
#include "tst_NumberedList.moc"
