// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's file list follows its folder on disk.
// needs-display: the main window holds the web view.
#include "app/Main.h"
#include "filebrowser/qFL.h"
#include "filebrowser/zFileCtrls.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TFolderFollowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void changesOnDiskShow();

private:
    static bool write(const QString &path, const QByteArray &text)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    }
    static QStringList names(const TQuickFileList *list)
    {
        QStringList out;
        for (int i = 0; i < list->ItemCount(); ++i)
            out << list->Record(i)->Name();
        return out;
    }
};

void TFolderFollowTest::changesOnDiskShow()
{
    QTemporaryDir dir;
    const QString site = dir.filePath("site");
    QVERIFY(QDir().mkpath(site));
    QVERIFY(write(site + "/a.htm", "<title>A</title>") && write(site + "/b.htm", "<title>B</title>"));
    QVERIFY(write(dir.filePath("Pagelens.ini"), "[File]\nLastDir=" + site.toUtf8() + "\n"));

    TMainForm form(dir.filePath("Pagelens.ini"));
    form.show();
    TQuickFileList *list = form.fileListControl();
    QTRY_COMPARE(names(list), QStringList({"a.htm", "b.htm"}));
    list->SelectItem(list->IndexOfName("b.htm"));
    QCOMPARE(list->SelectedName(), QString("b.htm"));

    // Another program creates, renames and deletes files in the shown folder.
    QVERIFY(write(site + "/c.htm", "c"));
    QTRY_COMPARE(names(list), QStringList({"a.htm", "b.htm", "c.htm"}));
    QCOMPARE(list->SelectedName(), QString("b.htm")); // the user's place is kept
    QVERIFY(QFile::rename(site + "/a.htm", site + "/d.htm"));
    QTRY_COMPARE(names(list), QStringList({"b.htm", "c.htm", "d.htm"}));
    QVERIFY(QFile::remove(site + "/c.htm"));
    QTRY_COMPARE(names(list), QStringList({"b.htm", "d.htm"}));
    QCOMPARE(list->SelectedName(), QString("b.htm"));
}

QTEST_MAIN(TFolderFollowTest)
#include "tst_FolderFollow.moc"
