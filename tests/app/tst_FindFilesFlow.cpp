// SPDX-License-Identifier: GPL-3.0-or-later
// Find Files from the main window: the picked file or folder leads the window
// there, and the histories come back after a restart.
// needs-display: the main window holds the web view.
#include "app/BrowserPane.h"
#include "app/Main.h"
#include "filebrowser/zFileCtrls.h"
#include "search/Search.h"

#include "TestFiles.h"

#include <QCheckBox>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TFindFilesFlowTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void goToFileShowsItAndMovesTheTree();
    void goToFolderMovesTheTree();
    void historiesComeBack();

private:
    void search(TMainForm &form, const QString &mask, const QString &text);
    static bool write(const QString &path, const QByteArray &text) { return testfiles::writeFile(path, text); }
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_ini;
};

void TFindFilesFlowTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_ini = m_dir->filePath("Pagelens.ini");
    QVERIFY(write(m_dir->filePath("site/index.htm"), "<title>Index</title>nothing here"));
    QVERIFY(write(m_dir->filePath("site/deep/er/found.htm"), "<title>Found</title>the needle is here"));
}

void TFindFilesFlowTest::search(TMainForm &form, const QString &mask, const QString &text)
{
    TSearchForm *s = form.searchForm();
    form.ShowFindFiles();
    QTRY_VERIFY(s->isVisible());
    s->MaskCB->setEditText(mask);
    s->PathCB->setEditText(m_dir->filePath("site"));
    s->FindTextCheck->setChecked(!text.isEmpty());
    s->TextCB->setEditText(text);
    QSignalSpy done(s, &TSearchForm::searchFinished);
    s->StartStopBtn->click();
    QVERIFY(done.wait(60000));
}

void TFindFilesFlowTest::goToFileShowsItAndMovesTheTree()
{
    TMainForm form(m_ini);
    form.show();
    search(form, "*.htm", "needle");
    TSearchForm *s = form.searchForm();
    QCOMPARE(s->FilesLB->count(), 1);
    s->FilesLB->setCurrentRow(0);
    QSignalSpy loaded(form.browser(), &TBrowserPane::navigateCompleted);
    s->GotoFileBtn->click();
    QTRY_VERIFY(!s->isVisible());
    QVERIFY(loaded.wait(60000));
    QCOMPARE(form.browser()->CurrentAddress(), m_dir->filePath("site/deep/er/found.htm"));
    QCOMPARE(form.DirList()->Directory(), m_dir->filePath("site/deep/er"));
    QTRY_COMPARE(form.windowTitle(), QString("Found - Pagelens"));
}

void TFindFilesFlowTest::goToFolderMovesTheTree()
{
    TMainForm form(m_ini);
    form.show();
    search(form, "found", "");
    TSearchForm *s = form.searchForm();
    QCOMPARE(s->FilesLB->count(), 1);
    s->FilesLB->setCurrentRow(0);
    s->GotoFolderBtn->click();
    QTRY_VERIFY(!s->isVisible());
    QCOMPARE(form.DirList()->Directory(), m_dir->filePath("site/deep/er"));
    QVERIFY(form.browser()->CurrentAddress().isEmpty());
}

void TFindFilesFlowTest::historiesComeBack()
{
    {
        TMainForm form(m_ini);
        form.show();
        search(form, "*.htm", "needle");
        form.searchForm()->reject();
        QTRY_VERIFY(!form.searchForm()->isVisible());
        form.close();
    }
    TMainForm again(m_ini);
    TSearchForm *s = again.searchForm();
    QCOMPARE(s->MaskCB->History().value(0), QString("*.htm"));
    QCOMPARE(s->TextCB->History().value(0), QString("needle"));
    QCOMPARE(s->PathCB->History().value(0), m_dir->filePath("site"));
}

QTEST_MAIN(TFindFilesFlowTest)
#include "tst_FindFilesFlow.moc"
