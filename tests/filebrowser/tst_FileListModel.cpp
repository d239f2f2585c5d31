// SPDX-License-Identifier: GPL-3.0-or-later
#include "filebrowser/FileListModel.h"
#include "framework/NativeNames.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTest>

// The file list's rows without any widget: a rescan changes them by ranges and
// the selection, current item and other persistent places stay with their files.
class TFileListModelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void update_data();
    void update();
    void updateNamedEntries();
    void sortKeepsSelection();
    void namesAndRename();
    void renameAndOrder_data();
    void renameAndOrder();
    void renamedFromOutside_data();
    void renamedFromOutside();
    void keptBytesShowAsReplacement();
    void typesFilledLater();

private:
    // "name", "name@time" or either with "#inode"; the size is the name's length.
    static TqRows rows(const QStringList &specs);
    QStringList order() const;
    std::unique_ptr<TFileListModel> m_model;
    std::unique_ptr<QItemSelectionModel> m_selection;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

TqRows TFileListModelTest::rows(const QStringList &specs)
{
    TqRows out;
    for (const QString &spec : specs) {
        const QString base = spec.section(QLatin1Char('#'), 0, 0);
        auto d = TqFileData::Make(base.section(QLatin1Char('@'), 0, 0));
        d->Attributes = FileAttr::Regular;
        d->SizeLow = uint32_t(d->NameView().size());
        d->LastWriteTime = base.contains(QLatin1Char('@')) ? base.section(QLatin1Char('@'), 1).toLongLong() : 100;
        d->Device = 1;
        d->Inode = spec.section(QLatin1Char('#'), 1).toULongLong(); // 0: not known
        out.push_back(std::move(d));
    }
    return out;
}

QStringList TFileListModelTest::order() const
{
    QStringList names;
    for (int i = 0; i < m_model->Count(); ++i)
        names << m_model->Record(i)->Name();
    return names;
}

void TFileListModelTest::init()
{
    m_model = std::make_unique<TFileListModel>();
    m_selection = std::make_unique<QItemSelectionModel>(m_model.get());
    m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(),
                                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void TFileListModelTest::cleanup()
{
    m_tester.reset();
    m_selection.reset();
    m_model.reset();
}

void TFileListModelTest::update_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("fresh");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("stillSelected"); // empty: the selected file went
    QTest::addColumn<QList<int>>("counts");     // inserted, removed, changed, moved

    const QStringList abcd{"a", "b", "c", "d"};
    QTest::newRow("one touched, by name")
        << int(clName) << abcd << "c" << QStringList{"a", "b@200", "c", "d"} << abcd << "c" << QList<int>{0, 0, 1, 0};
    QTest::newRow("nothing changed") << int(clName) << abcd << "c" << QStringList{"d", "c", "b", "a"} << abcd << "c"
                                     << QList<int>{0, 0, 0, 0};
    QTest::newRow("touched moves to the top, by date")
        << int(clDate) << QStringList{"a@90", "b@80", "c@70", "d@60"} << "b"
        << QStringList{"a@90", "b@80", "c@300", "d@60"} << QStringList{"c", "a", "b", "d"} << "b"
        << QList<int>{0, 0, 1, 1};
    QTest::newRow("added in the middle") << int(clName) << QStringList{"a", "c", "d"} << "d" << abcd << abcd << "d"
                                         << QList<int>{1, 0, 0, 0};
    QTest::newRow("removed above the selection") << int(clName) << abcd << "c" << QStringList{"a", "c", "d"}
                                                 << QStringList{"a", "c", "d"} << "c" << QList<int>{0, 1, 0, 0};
    QTest::newRow("the selected one removed") << int(clName) << abcd << "b" << QStringList{"a", "c", "d"}
                                              << QStringList{"a", "c", "d"} << "" << QList<int>{0, 1, 0, 0};
    QTest::newRow("removed in two ranges")
        << int(clName) << QStringList{"a", "b", "c", "d", "e", "f"} << "d" << QStringList{"a", "d", "f"}
        << QStringList{"a", "d", "f"} << "d" << QList<int>{0, 3, 0, 0};
    QStringList many = abcd, manyOrder;
    for (int i = 0; i < 300; ++i)
        many << QStringLiteral("n%1").arg(i, 3, 10, QLatin1Char('0'));
    manyOrder = many;
    std::sort(manyOrder.begin(), manyOrder.end());
    QTest::newRow("a regenerated folder: one layout")
        << int(clName) << abcd << "c" << many << manyOrder << "c" << QList<int>{300, 0, 0, 0};
}

void TFileListModelTest::update()
{
    QFETCH(int, column);
    QFETCH(QStringList, shown);
    QFETCH(QString, selected);
    QFETCH(QStringList, fresh);
    QFETCH(QStringList, expected);
    QFETCH(QString, stillSelected);
    QFETCH(QList<int>, counts);

    m_model->Sort(TqColumn(column), false);
    m_model->Reset(rows(shown));
    const int row = m_model->IndexOfName(selected);
    m_selection->setCurrentIndex(m_model->index(row, 0),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QPersistentModelIndex held(m_model->index(row, 0));

    QSignalSpy resets(m_model.get(), &QAbstractItemModel::modelReset);
    const TFileListModel::TChangeCounts c = m_model->Update(rows(fresh));
    QCOMPARE(resets.count(), 0);
    QCOMPARE(order(), expected);
    QCOMPARE((QList<int>{c.inserted, c.removed, c.changed, c.moved}), counts);
    QCOMPARE(c.relaid, c.total() > 256);
    if (stillSelected.isEmpty()) {
        QVERIFY(!held.isValid());
        QVERIFY(m_selection->selectedRows().isEmpty());
    } else {
        QCOMPARE(m_model->Record(held.row())->Name(), stillSelected);
        QCOMPARE(m_selection->selectedRows().size(), 1);
        QCOMPARE(m_model->Record(m_selection->selectedRows().first().row())->Name(), stillSelected);
        QCOMPARE(m_model->Record(m_selection->currentIndex().row())->Name(), stillSelected);
    }
}

void TFileListModelTest::updateNamedEntries()
{
    m_model->Reset(rows({"a", "b", "c", "d"}));
    QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsInserted);
    // b was touched, x is new, c went; d was not named and stays as it is.
    const auto c = m_model->Update({"b", "x", "c"}, rows({"b@500", "x"}));
    QCOMPARE(order(), (QStringList{"a", "b", "d", "x"}));
    QCOMPARE(m_model->Record(1)->LastWriteTime, 500);
    QCOMPARE((QList<int>{c.inserted, c.removed, c.changed}), (QList<int>{1, 1, 1}));
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(1).toInt(), 3);
}

void TFileListModelTest::sortKeepsSelection()
{
    m_model->Reset(rows({"a@10", "b@30", "c@20"}));
    m_selection->setCurrentIndex(m_model->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_model->Sort(clDate, false);
    QCOMPARE(order(), (QStringList{"b", "c", "a"}));
    QCOMPARE(m_selection->currentIndex().row(), 2);
    QCOMPARE(m_model->Caption(clDate), QStringLiteral("Modified+"));
    QCOMPARE(m_model->Caption(clName), QStringLiteral("Name"));
    m_model->Sort(clDate, true);
    QCOMPARE(m_model->Caption(clDate), QStringLiteral("Modified-"));
    QCOMPARE(m_model->headerData(clDate, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Modified-"));
}

void TFileListModelTest::namesAndRename()
{
    m_model->Reset(rows({"k.htm", "Index.htm"}));
    QCOMPARE(m_model->IndexOfName("k.htm"), 1);
    QCOMPARE(m_model->IndexOfName("INDEX.HTM"), -1); // exact where the volume tells case apart
    m_model->SetCaseInsensitive(true);
    QCOMPARE(m_model->IndexOfName("INDEX.HTM"), 0);
    m_model->Rename(1, "a.htm");
    QCOMPARE(order(), (QStringList{"Index.htm", "a.htm"})); // keeps its place
    QCOMPARE(m_model->data(m_model->index(1, clName), Qt::DisplayRole).toString(), QStringLiteral("a.htm"));
}

void TFileListModelTest::renameAndOrder_data()
{
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("named"); // empty: the whole folder read again
    QTest::addColumn<QStringList>("fresh");
    QTest::addColumn<QStringList>("expected");
    const QStringList shown{"b.htm", "lfive.htm", "z.htm"};
    QTest::newRow("refresh re-sorts") << shown << "z.htm"
                                      << "a0.htm" << QStringList() << QStringList{"a0.htm", "b.htm", "lfive.htm"}
                                      << QStringList{"a0.htm", "b.htm", "lfive.htm"};
    QTest::newRow("a file made later goes by the order")
        << shown << "z.htm"
        << "a0.htm" << QStringList() << QStringList{"a0.htm", "b.htm", "b0.htm", "lfive.htm"}
        << QStringList{"a0.htm", "b.htm", "b0.htm", "lfive.htm"};
    QTest::newRow("a change of named entries re-sorts too")
        << shown << "z.htm"
        << "a0.htm" << QStringList{"b0.htm"} << QStringList{"b0.htm"}
        << QStringList{"a0.htm", "b.htm", "b0.htm", "lfive.htm"};
    QTest::newRow("renamed to the end") << shown << "b.htm"
                                        << "zz.htm" << QStringList() << QStringList{"lfive.htm", "z.htm", "zz.htm"}
                                        << QStringList{"lfive.htm", "z.htm", "zz.htm"};
    QTest::newRow("already in order") << shown << "lfive.htm"
                                      << "m.htm" << QStringList() << QStringList{"b.htm", "m.htm", "z.htm"}
                                      << QStringList{"b.htm", "m.htm", "z.htm"};
}

void TFileListModelTest::renameAndOrder()
{
    QFETCH(QStringList, shown);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, named);
    QFETCH(QStringList, fresh);
    QFETCH(QStringList, expected);
    m_model->Reset(rows(shown));
    const int row = m_model->IndexOfName(from);
    m_selection->setCurrentIndex(m_model->index(row, 0),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_model->Rename(row, to);
    QStringList inPlace = shown;
    inPlace[row] = to;
    QCOMPARE(order(), inPlace); // the renamed row stays until the next refresh
    if (named.isEmpty())
        m_model->Update(rows(fresh));
    else
        m_model->Update(named, rows(fresh));
    QCOMPARE(order(), expected);
    QCOMPARE(m_model->Record(m_selection->currentIndex().row())->Name(), to); // the selection went with it
}

void TFileListModelTest::renamedFromOutside_data()
{
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("named"); // empty: the whole folder read again
    QTest::addColumn<QStringList>("fresh");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("stillSelected"); // empty: the selected file went
    const QStringList abc{"a#1", "b#2", "c#3"};
    QTest::newRow("the selected file renamed")
        << abc << "b" << QStringList() << QStringList{"a#1", "c#3", "x#2"} << QStringList{"a", "c", "x"} << "x";
    QTest::newRow("renamed, seen among the named entries")
        << abc << "b" << QStringList{"b", "x"} << QStringList{"x#2"} << QStringList{"a", "c", "x"} << "x";
    QTest::newRow("renamed while another came")
        << abc << "a" << QStringList() << QStringList{"b#2", "c#3", "d#4", "z#1"} << QStringList{"b", "c", "d", "z"}
        << "z";
    QTest::newRow("another file renamed")
        << abc << "b" << QStringList() << QStringList{"b#2", "c#3", "z#1"} << QStringList{"b", "c", "z"} << "b";
    QTest::newRow("one file under two new names is no rename")
        << abc << "b" << QStringList() << QStringList{"a#1", "c#3", "x#2", "y#2"} << QStringList{"a", "c", "x", "y"}
        << "";
    QTest::newRow("deleted, and a new file made") << QStringList{"a#1", "b#2"} << "b" << QStringList()
                                                  << QStringList{"a#1", "n#9"} << QStringList{"a", "n"} << "";
}

void TFileListModelTest::renamedFromOutside()
{
    QFETCH(QStringList, shown);
    QFETCH(QString, selected);
    QFETCH(QStringList, named);
    QFETCH(QStringList, fresh);
    QFETCH(QStringList, expected);
    QFETCH(QString, stillSelected);
    m_model->Reset(rows(shown));
    m_selection->setCurrentIndex(m_model->index(m_model->IndexOfName(selected), 0),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (named.isEmpty())
        m_model->Update(rows(fresh));
    else
        m_model->Update(named, rows(fresh));
    QCOMPARE(order(), expected);
    if (stillSelected.isEmpty()) {
        QVERIFY(m_selection->selectedRows().isEmpty());
    } else {
        QCOMPARE(m_selection->selectedRows().size(), 1);
        QCOMPARE(m_model->Record(m_selection->selectedRows().first().row())->Name(), stillSelected);
        QCOMPARE(m_model->Record(m_selection->currentIndex().row())->Name(), stillSelected);
    }
}

void TFileListModelTest::keptBytesShowAsReplacement()
{
    const QString name = NameFromNative(QByteArray("bad\xff.htm"));
    TqRows r = rows({name});
    r[0]->Attributes |= FileAttr::BadName;
    m_model->Reset(std::move(r));
    QCOMPARE(m_model->data(m_model->index(0, clName), Qt::DisplayRole).toString(), QStringLiteral("bad\uFFFD.htm"));
    QCOMPARE(NativeName(m_model->Record(0)->FileName()), QByteArray("bad\xff.htm"));
    QCOMPARE(m_model->IndexOfName(name), 0);
    // A newline is allowed in a name; it shows as its picture, on one line.
    m_model->Reset(rows({"line\nbreak.htm"}));
    QCOMPARE(m_model->data(m_model->index(0, clName), Qt::DisplayRole).toString(),
             QStringLiteral("line\u240Abreak.htm"));
}

void TFileListModelTest::typesFilledLater()
{
    QStringList names;
    for (int i = 0; i < 3000; ++i)
        names << QStringLiteral("f%1.%2").arg(i).arg(i % 2 ? "htm" : "png");
    m_model->Reset(rows(names));
    QVERIFY(!m_model->TypesComplete());
    QTRY_VERIFY(m_model->TypesComplete());
    const QString html = QMimeDatabase().mimeTypeForName("text/html").comment();
    QCOMPARE(m_model->Record(m_model->IndexOfName("f1.htm"))->TypeName(), html);
    // New rows need their types too; sorting by type finds them at once.
    m_model->Update(rows(names + QStringList{"z.htm"}));
    QVERIFY(!m_model->TypesComplete());
    m_model->Sort(clType, false);
    QVERIFY(m_model->TypesComplete());
    QCOMPARE(m_model->data(m_model->index(m_model->IndexOfName("z.htm"), clType), Qt::DisplayRole).toString(), html);
}

QTEST_GUILESS_MAIN(TFileListModelTest)
#include "tst_FileListModel.moc"
