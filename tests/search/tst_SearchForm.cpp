// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/Search.h"
#include "search/SearchResults.h"

#include "framework/IniFile.h"

#include "TestFiles.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

class TSearchFormTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void captionsAndNames();
    void escapeInDropDownClosesOnlyIt_data();
    void escapeInDropDownClosesOnlyIt();
    void tabOrder();
    void textControlsFollowTheCheckBox();
    void searchFillsListAndHistories();
    void missingFolderLeavesStatus();
    void stopKeepsHitsSoFar();
    void goToFileAndFolder();
    void goToDuringRunWaitsForTheRun();
    void cancelDuringRunClosesAfterIt();
    void currentMaskAndFolderButtons();
    void browseButtonPutsTheFolder();
    void settingsComeBackAfterReload();
    void resizeKeepsRightColumn();
    void snippetsUnderTheHits();
    void longPathsKeepTheFileName();
    void findTextThroughAccessibility();
    void enterOnAResultOpensIt();
    void enterWithHistoryPopupStarts_data();
    void enterWithHistoryPopupStarts();
    void statusIsReadAloud();
    void neverShownSavesNoPlacement();

private:
    bool writeFile(const QString &rel, const QByteArray &data);
    void runSearch(const QString &mask, const QString &folder, const QString &text = QString());
    QTemporaryDir m_dir;
    std::unique_ptr<TSearchForm> m_form;
};

bool TSearchFormTest::writeFile(const QString &rel, const QByteArray &data)
{
    return testfiles::writeFile(m_dir.filePath(rel), data);
}

void TSearchFormTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(writeFile("site/index.htm", "<title>Home</title> the cat"));
    QVERIFY(writeFile("site/docs/page.htm", "<title>Docs</title>"));
    QVERIFY(writeFile("site/docs/notes.txt", "TITLE in capitals"));
    QVERIFY(writeFile("site/.hidden/secret.htm", "<title>no</title>"));
    for (int d = 0; d < 100; ++d)
        for (int f = 0; f < 100; ++f)
            QVERIFY(writeFile(QString("big/d%1/f%2.txt").arg(d).arg(f), "some words\n"));
}

void TSearchFormTest::init()
{
    m_form = std::make_unique<TSearchForm>();
    m_form->ShowFindFiles();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TSearchFormTest::runSearch(const QString &mask, const QString &folder, const QString &text)
{
    m_form->MaskCB->setEditText(mask);
    m_form->PathCB->setEditText(folder);
    m_form->FindTextCheck->setChecked(!text.isEmpty());
    m_form->FindTextCheckClick();
    m_form->TextCB->setEditText(text);
    QSignalSpy done(m_form.get(), &TSearchForm::searchFinished);
    QTest::mouseClick(m_form->StartStopBtn, Qt::LeftButton);
    QVERIFY(done.wait(60000));
}

void TSearchFormTest::escapeInDropDownClosesOnlyIt_data()
{
    QTest::addColumn<QString>("combo");
    QTest::newRow("mask") << "MaskCB";
    QTest::newRow("folder") << "PathCB";
    QTest::newRow("text") << "TextCB";
}

void TSearchFormTest::escapeInDropDownClosesOnlyIt()
{
    QFETCH(QString, combo);
    m_form->FindTextCheck->setChecked(true);
    m_form->FindTextCheckClick();
    auto *box = m_form->findChild<QComboBox *>(combo);
    QVERIFY(box);
    box->addItems({"first", "second"});
    box->setFocus();
    box->showPopup();
    QWidget *popup = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((popup = QApplication::activePopupWidget()) && popup->isVisible(), 60000);
    QTest::keyClick(popup, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activePopupWidget(), 60000);
    QVERIFY(m_form->isVisible());
    QCOMPARE(m_form->result(), 0);
    // A second Escape, with no drop-down open, closes the window as before.
    QTest::keyClick(box, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->isVisible(), 60000);
}

void TSearchFormTest::captionsAndNames()
{
    QCOMPARE(m_form->windowTitle(), QString("Find Files"));
    QCOMPARE(m_form->S_ForLabel->text(), QString("Search &for:"));
    QCOMPARE(m_form->S_InLabel->text(), QString("Search &in:"));
    QCOMPARE(m_form->FindTextCheck->text(), QString("Find &text:"));
    QCOMPARE(m_form->CaseCheck->text(), QString("Cas&e sensitive"));
    QCOMPARE(m_form->WholeCheck->text(), QString("&Whole words only"));
    QCOMPARE(m_form->StartStopBtn->text(), QString("Start"));
    QCOMPARE(m_form->CancelBtn->text(), QString("Cancel"));
    QCOMPARE(m_form->SearchResultsLabel->text(), QString("Search res&ults:"));
    QCOMPARE(m_form->GotoFileBtn->text(), QString("Go to file"));
    QCOMPARE(m_form->GotoFolderBtn->text(), QString("Go to folder"));
    QCOMPARE(m_form->CurrentMaskBtn->toolTip(), QString("Current mask, Ctrl+Click - Spec. mask"));
    QCOMPARE(m_form->BrowseFolderBtn->toolTip(), QString("Browse folder"));
    QCOMPARE(m_form->CurrentFolderBtn->toolTip(), QString("Current folder, Ctrl+Click - Current drive"));
    QVERIFY(m_form->StartStopBtn->isDefault());
    QCOMPARE(m_form->S_ForLabel->buddy(), m_form->MaskCB);
    QCOMPARE(m_form->S_InLabel->buddy(), m_form->PathCB);
    for (QWidget *w : m_form->findChildren<QWidget *>()) {
        if (w->objectName().isEmpty() || w->objectName().startsWith("qt_") || w->parentWidget()->inherits("QComboBox"))
            continue; // the parts Qt builds inside its own controls
        QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
    }
}

void TSearchFormTest::tabOrder()
{
    m_form->FindTextCheck->setChecked(true);
    m_form->FindTextCheckClick();
    m_form->activateWindow();
    m_form->MaskCB->setFocus();
    QTRY_VERIFY(m_form->MaskCB->hasFocus());
    const QList<QWidget *> expected{m_form->PathCB,        m_form->FindTextCheck, m_form->TextCB,
                                    m_form->StartStopBtn,  m_form->CancelBtn,     m_form->CaseCheck,
                                    m_form->WholeCheck,    m_form->FilesLB,       m_form->GotoFileBtn,
                                    m_form->GotoFolderBtn, m_form->MaskCB};
    for (QWidget *next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        while (focus && focus->parentWidget() && focus->parentWidget()->inherits("QComboBox"))
            focus = focus->parentWidget();
        QCOMPARE(focus ? focus->objectName() : QString(), next->objectName());
    }
}

void TSearchFormTest::textControlsFollowTheCheckBox()
{
    QVERIFY(!m_form->TextCB->isEnabled());
    QVERIFY(!m_form->CaseCheck->isEnabled());
    QTest::mouseClick(m_form->FindTextCheck, Qt::LeftButton);
    QVERIFY(m_form->FindTextCheck->isChecked());
    QVERIFY(m_form->TextCB->isEnabled() && m_form->CaseCheck->isEnabled() && m_form->WholeCheck->isEnabled());
    QTRY_VERIFY(m_form->TextCB->hasFocus());
    QTest::mouseClick(m_form->FindTextCheck, Qt::LeftButton);
    QVERIFY(!m_form->TextCB->isEnabled() && !m_form->WholeCheck->isEnabled());
}

void TSearchFormTest::searchFillsListAndHistories()
{
    const QString site = m_dir.filePath("site");
    runSearch("  *.htm ", site, "title");
    QStringList hits;
    for (int i = 0; i < m_form->FilesLB->count(); ++i)
        hits << m_form->FilesLB->path(i);
    hits.sort();
    QCOMPARE(hits, (QStringList{site + "/docs/page.htm", site + "/index.htm"}));
    QCOMPARE(m_form->FileLabel->FileName(), QString(" 2 files found"));
    QCOMPARE(m_form->StartStopBtn->text(), QString("Start"));
    QCOMPARE(m_form->MaskCB->currentText(), QString("*.htm"));
    QCOMPARE(m_form->MaskCB->History(), QStringList{"*.htm"});

    // Case-insensitive by default; with the box on, 'title' misses 'TITLE'.
    runSearch("*.txt", site, "title");
    QCOMPARE(m_form->FilesLB->count(), 1);
    m_form->CaseCheck->setChecked(true);
    QSignalSpy done(m_form.get(), &TSearchForm::searchFinished);
    QTest::mouseClick(m_form->StartStopBtn, Qt::LeftButton);
    QVERIFY(done.wait(60000));
    QCOMPARE(m_form->FilesLB->count(), 0);
    QCOMPARE(m_form->FileLabel->FileName(), QString(" 0 files found"));

    // The text enters its history even with "Find text" off; an empty mask
    // lists every file; the same mask again makes no second entry.
    m_form->MaskCB->setEditText("");
    m_form->FindTextCheck->setChecked(false);
    m_form->TextCB->setEditText("unused words");
    QTest::mouseClick(m_form->StartStopBtn, Qt::LeftButton);
    QVERIFY(done.wait(60000));
    QCOMPARE(m_form->FilesLB->count(), 3);
    QCOMPARE(m_form->TextCB->History(), (QStringList{"unused words", "title"}));
    QCOMPARE(m_form->MaskCB->History(), (QStringList{"*.txt", "*.htm"}));
    QCOMPARE(m_form->PathCB->History(), QStringList{site});
}

void TSearchFormTest::missingFolderLeavesStatus()
{
    runSearch("*.htm", m_dir.filePath("site"));
    const QString status = m_form->FileLabel->FileName();
    runSearch("*.htm", m_dir.filePath("nowhere"));
    QCOMPARE(m_form->FilesLB->count(), 0);
    QCOMPARE(m_form->FileLabel->FileName(), status);
    QCOMPARE(m_form->PathCB->History().first(), m_dir.filePath("nowhere"));
}

void TSearchFormTest::stopKeepsHitsSoFar()
{
    m_form->MaskCB->setEditText("");
    m_form->PathCB->setEditText(m_dir.filePath("big"));
    QSignalSpy done(m_form.get(), &TSearchForm::searchFinished);
    QTest::mouseClick(m_form->StartStopBtn, Qt::LeftButton);
    QCOMPARE(m_form->StartStopBtn->text(), QString("Stop"));
    QVERIFY(m_form->isSearching());
    QTest::mouseClick(m_form->StartStopBtn, Qt::LeftButton); // Stop
    QVERIFY(done.wait(60000));
    // On a busy machine the worker may reach the end before the stop arrives;
    // either way the list holds exactly the hits the run reported.
    const int hits = done.first().first().toInt();
    QVERIFY2(hits <= 10000, qPrintable(QString::number(hits)));
    QCOMPARE(m_form->FilesLB->count(), hits);
    QCOMPARE(m_form->FileLabel->FileName(), QString(" %1 files found").arg(QLocale().toString(hits)));
    QCOMPARE(m_form->StartStopBtn->text(), QString("Start"));
    QVERIFY(m_form->isVisible());
}

void TSearchFormTest::goToFileAndFolder()
{
    const QString site = m_dir.filePath("site");
    runSearch("page.htm", site, "Docs");
    QCOMPARE(m_form->FilesLB->count(), 1);
    QSignalSpy file(m_form.get(), &TSearchForm::goToFile);
    QSignalSpy folder(m_form.get(), &TSearchForm::goToFolder);

    QTest::mouseClick(m_form->GotoFileBtn, Qt::LeftButton); // nothing selected
    QVERIFY(m_form->isVisible());
    QCOMPARE(file.size(), 0);

    m_form->FilesLB->setCurrentRow(0);
    QTest::mouseClick(m_form->GotoFileBtn, Qt::LeftButton);
    QVERIFY(!m_form->isVisible());
    QCOMPARE(m_form->ResultKind(), int(TSearchForm::rkGotoFile));
    QCOMPARE(file.size(), 1);
    QCOMPARE(file.first().at(0).toString(), site + "/docs/page.htm");
    QCOMPARE(file.first().at(1).toString(), QString("Docs"));

    // Reopened: fields and results are still there.
    m_form->ShowFindFiles();
    QCOMPARE(m_form->ResultKind(), int(TSearchForm::rkNone));
    QCOMPARE(m_form->FilesLB->count(), 1);
    QCOMPARE(m_form->MaskCB->currentText(), QString("page.htm"));
    m_form->FilesLB->setCurrentRow(0);
    QTest::mouseClick(m_form->GotoFolderBtn, Qt::LeftButton);
    QVERIFY(!m_form->isVisible());
    QCOMPARE(folder.size(), 1);
    QCOMPARE(folder.first().at(0).toString(), site + "/docs/");

    // A double click goes to the file.
    m_form->ShowFindFiles();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    m_form->FilesLB->setCurrentRow(0);
    const QRect r = m_form->FilesLB->visualRect(m_form->FilesLB->results()->index(0, 0));
    QTest::mouseClick(m_form->FilesLB->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(m_form->FilesLB->viewport(), Qt::LeftButton, {}, r.center());
    QTRY_COMPARE(file.size(), 2);
    QVERIFY(!m_form->isVisible());
}

void TSearchFormTest::goToDuringRunWaitsForTheRun()
{
    const QString site = m_dir.filePath("site");
    runSearch("index.htm", site);
    m_form->FilesLB->setCurrentRow(0);
    const QString picked = m_form->FilesLB->path(0);
    m_form->MaskCB->setEditText("");
    m_form->PathCB->setEditText(m_dir.filePath("big"));
    QSignalSpy file(m_form.get(), &TSearchForm::goToFile);
    QSignalSpy done(m_form.get(), &TSearchForm::searchFinished);
    // The first hits show at once; "Go to file" is clicked as they do, while
    // the run is still going (its end may already be on its way).
    QString first;
    bool running = false, visibleAfterClick = false;
    qsizetype goneAfterClick = -1;
    auto c = connect(m_form->FilesLB->model(), &QAbstractItemModel::rowsInserted, this, [&] {
        if (!first.isEmpty())
            return;
        m_form->FilesLB->setCurrentRow(0);
        first = m_form->FilesLB->path(0);
        running = m_form->isSearching();
        QTest::mouseClick(m_form->GotoFileBtn, Qt::LeftButton);
        visibleAfterClick = m_form->isVisible();
        goneAfterClick = file.size();
    });
    QTest::mouseClick(m_form->StartStopBtn, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 60000);
    disconnect(c);
    QVERIFY(running);
    QVERIFY(visibleAfterClick); // still modal while the run goes on
    QCOMPARE(goneAfterClick, qsizetype(0));
    QVERIFY(!m_form->isVisible());
    QCOMPARE(file.size(), 1);
    QCOMPARE(file.first().first().toString(), first);
    QVERIFY(first != picked);
}

void TSearchFormTest::cancelDuringRunClosesAfterIt()
{
    m_form->MaskCB->setEditText("");
    m_form->PathCB->setEditText(m_dir.filePath("big"));
    QSignalSpy done(m_form.get(), &TSearchForm::searchFinished);
    QSignalSpy file(m_form.get(), &TSearchForm::goToFile);
    QTest::mouseClick(m_form->StartStopBtn, Qt::LeftButton);
    QTest::keyClick(m_form.get(), Qt::Key_Escape);
    QVERIFY(m_form->isVisible());
    m_form->close();
    QVERIFY(m_form->isVisible());
    QVERIFY(done.wait(60000));
    QVERIFY(!m_form->isVisible());
    QCOMPARE(m_form->result(), int(QDialog::Rejected));
    QCOMPARE(file.size(), 0);
}

void TSearchFormTest::currentMaskAndFolderButtons()
{
    m_form->setCurrentMask("*.gif;*.jpg");
    m_form->setCurrentFolder(m_dir.filePath("site/docs"));
    QTest::mouseClick(m_form->CurrentMaskBtn, Qt::LeftButton);
    QCOMPARE(m_form->MaskCB->currentText(), QString("*.gif;*.jpg"));
    QTest::mouseClick(m_form->CurrentMaskBtn, Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(m_form->MaskCB->currentText(), QString("*.htm;*.html;*.txt"));
    QTest::mouseClick(m_form->CurrentFolderBtn, Qt::LeftButton);
    QCOMPARE(m_form->PathCB->currentText(), m_dir.filePath("site/docs"));
    QTest::mouseClick(m_form->CurrentFolderBtn, Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(m_form->PathCB->currentText(), QStorageInfo(m_dir.path()).rootPath());
}

void TSearchFormTest::browseButtonPutsTheFolder()
{
    const QString target = m_dir.filePath("site/docs");
    QString title;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        title = dialog->windowTitle();
        dialog->setDirectory(target);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        poll.stop();
    });
    poll.start(20);
    QTest::mouseClick(m_form->BrowseFolderBtn, Qt::LeftButton);
    poll.stop();
    QCOMPARE(title, QString("Select the folder you want to search."));
    QCOMPARE(m_form->PathCB->currentText(), target);
}

void TSearchFormTest::settingsComeBackAfterReload()
{
    const QString file = m_dir.filePath("Pagelens.ini");
    QFile::remove(file);
    runSearch("*.htm", m_dir.filePath("site"), "cat");
    m_form->WholeCheck->setChecked(true);
    runSearch("Index", m_dir.filePath("site"), "cat");
    runSearch("index", m_dir.filePath("site"), "cat");
    m_form->resize(500, 400);
    {
        TIniFile ini(file);
        m_form->save(ini);
        QVERIFY(ini.UpdateFile());
    }
    m_form.reset();

    TSearchForm again;
    {
        TIniFile ini(file);
        again.load(ini);
    }
    QCOMPARE(again.MaskCB->History(), (QStringList{"index", "Index", "*.htm"}));
    QCOMPARE(again.PathCB->History(), QStringList{m_dir.filePath("site")});
    QCOMPARE(again.TextCB->History(), QStringList{"cat"});
    QVERIFY(again.FindTextCheck->isChecked());
    QVERIFY(again.WholeCheck->isChecked());
    QVERIFY(!again.CaseCheck->isChecked());
    QVERIFY(again.TextCB->isEnabled());
    QVERIFY(again.MaskCB->currentText().isEmpty()); // fields start empty
    QCOMPARE(again.size(), QSize(500, 400));
    TIniFile ini(file);
    QCOMPARE(ini.ReadString("MaskHistory", "Item_1", ""), QString("Index"));
    QCOMPARE(ini.ReadString("Search", "WholeWordsOnly", ""), QString("1"));
    QVERIFY(!ini.ReadString("TSearchForm", "NormPos", "").isEmpty());
    m_form = std::make_unique<TSearchForm>(); // for cleanup's symmetry
}

void TSearchFormTest::resizeKeepsRightColumn()
{
    m_form->resize(700, 500);
    QTRY_COMPARE(m_form->TopPanel->width(), 700);
    QCOMPARE(m_form->StartStopBtn->geometry().right() + 1, 700 - 8);
    QCOMPARE(m_form->CancelBtn->geometry().right() + 1, 700 - 8);
    QCOMPARE(m_form->CurrentMaskBtn->geometry().right() + 1, m_form->StartStopBtn->x() - 8);
    QCOMPARE(m_form->BrowseFolderBtn->geometry().right() + 1, m_form->CurrentFolderBtn->x());
    QCOMPARE(m_form->MaskCB->geometry().right() + 1, m_form->CurrentMaskBtn->x() - 8);
    QCOMPARE(m_form->PathCB->geometry().right() + 1, m_form->BrowseFolderBtn->x() - 8);
    QCOMPARE(m_form->TextCB->geometry().right() + 1, m_form->StartStopBtn->x() - 8);
    QCOMPARE(m_form->FilesLB->geometry().right() + 1, 700 - 8);
    const int statusTop = m_form->StatusPanel->y();
    QCOMPARE(m_form->GotoFileBtn->geometry().bottom() + 1, statusTop - 8);
    QVERIFY(m_form->FilesLB->geometry().bottom() < m_form->GotoFileBtn->y());
}

void TSearchFormTest::snippetsUnderTheHits()
{
    const QString site = m_dir.filePath("site");
    runSearch("*.htm", site, "CAT");
    TSearchResultsModel *model = m_form->FilesLB->results();
    QCOMPARE(model->rowCount(), 1);
    const QModelIndex row = model->index(0, 0);
    QCOMPARE(row.data().toString(), site + "/index.htm");
    // The title's tags are gone; the match is the file's own "cat", in bold.
    QCOMPARE(row.data(TSearchResultsModel::SnippetRole).toString(), QString("Home the cat"));
    QCOMPARE(row.data(TSearchResultsModel::MatchStartRole).toInt(), 9);
    QCOMPARE(row.data(TSearchResultsModel::MatchLengthRole).toInt(), 3);
    QCOMPARE(row.data(Qt::AccessibleDescriptionRole).toString(), QString("Home the cat"));
    const int lineH = m_form->FilesLB->fontMetrics().height();
    QVERIFY(m_form->FilesLB->visualRect(row).height() >= 2 * lineH);

    // Without a text there is nothing to show under the path: one line a row.
    runSearch("*.htm", site);
    QCOMPARE(model->rowCount(), 2);
    QVERIFY(model->index(0, 0).data(TSearchResultsModel::SnippetRole).toString().isEmpty());
    QVERIFY(m_form->FilesLB->visualRect(model->index(0, 0)).height() < 2 * lineH);
}

void TSearchFormTest::longPathsKeepTheFileName()
{
    const QString deep = m_dir.filePath("site/" + QString(60, 'd') + "/" + QString(60, 'e'));
    QVERIFY(writeFile(QDir(m_dir.path()).relativeFilePath(deep + "/wanted.htm"), "x"));
    runSearch("wanted.htm", m_dir.filePath("site"));
    QCOMPARE(m_form->FilesLB->count(), 1);
    const QModelIndex row = m_form->FilesLB->results()->index(0, 0);
    QCOMPARE(row.data(Qt::ToolTipRole).toString(), deep + "/wanted.htm");
    const QRect rect = m_form->FilesLB->visualRect(row);
    QVERIFY(rect.width() > 100 && rect.width() < m_form->FilesLB->fontMetrics().horizontalAdvance(deep));
    const QString shown =
        TSearchHitDelegate::shownPath(row.data().toString(), m_form->FilesLB->fontMetrics(), rect.width());
    QVERIFY2(shown.endsWith("/wanted.htm") && shown.startsWith(m_dir.path().left(4)) && shown.contains(QChar(0x2026)),
             qPrintable(shown));
    QDir(m_dir.filePath("site/" + QString(60, 'd'))).removeRecursively();
}

void TSearchFormTest::findTextThroughAccessibility()
{
    // A screen reader toggles the box without a click.
    QAccessibleInterface *box = QAccessible::queryAccessibleInterface(m_form->FindTextCheck);
    QVERIFY(box && box->actionInterface());
    QVERIFY(!m_form->TextCB->isEnabled());
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(m_form->FindTextCheck->isChecked());
    QVERIFY(m_form->TextCB->isEnabled() && m_form->CaseCheck->isEnabled() && m_form->WholeCheck->isEnabled());
    box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY(!m_form->TextCB->isEnabled() && !m_form->CaseCheck->isEnabled());
}

void TSearchFormTest::enterOnAResultOpensIt()
{
    const QString site = m_dir.filePath("site");
    QSignalSpy file(m_form.get(), &TSearchForm::goToFile);
    QSignalSpy done(m_form.get(), &TSearchForm::searchFinished);
    runSearch("*.htm", site, "zebra");
    QCOMPARE(m_form->FilesLB->count(), 0);
    m_form->activateWindow();
    m_form->FilesLB->setFocus();
    QTRY_VERIFY(m_form->FilesLB->hasFocus());

    // An empty list leaves Enter to the window: it starts the search again.
    m_form->TextCB->setEditText("title");
    QTest::keyClick(m_form->FilesLB, Qt::Key_Return);
    QVERIFY(done.wait(60000));
    QCOMPARE(m_form->FilesLB->count(), 2);
    QCOMPARE(file.size(), 0);

    // On a result it goes to that file, focused by the keyboard alone.
    QTest::keyClick(m_form->FilesLB, Qt::Key_Down);
    QTest::keyClick(m_form->FilesLB, Qt::Key_Down);
    QCOMPARE(m_form->FilesLB->currentRow(), 1);
    const QString focused = m_form->FilesLB->path(1);
    QTest::keyClick(m_form->FilesLB, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(file.size(), 1);
    QCOMPARE(file.first().first().toString(), focused);
    QVERIFY(!m_form->isVisible());
    QVERIFY(!m_form->isSearching());
    QCOMPARE(done.size(), 2);
}

void TSearchFormTest::enterWithHistoryPopupStarts_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
}

void TSearchFormTest::enterWithHistoryPopupStarts()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    const QString site = m_dir.filePath("site");
    runSearch("*.htm", site);
    m_form->MaskCB->setEditText(QString());
    m_form->MaskCB->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(m_form->MaskCB->lineEdit()->hasFocus(), 60000);
    // The typed text begins a stored entry: the history pop-up opens.
    QTest::keyClicks(m_form->MaskCB->lineEdit(), "*.");
    QAbstractItemView *popup = m_form->MaskCB->completer()->popup();
    QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), 60000);
    QSignalSpy done(m_form.get(), &TSearchForm::searchFinished);
    // With a pop-up open the window system hands the keys to it.
    QTest::keyClick(popup, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(done.wait(30000)); // one Enter started the search
    QVERIFY(!popup->isVisible());
    QCOMPARE(m_form->MaskCB->currentText(), QStringLiteral("*."));
    QCOMPARE(m_form->MaskCB->History().first(), QStringLiteral("*."));
}

void TSearchFormTest::statusIsReadAloud()
{
    // What a screen reader hears from the status line when the first hits show.
    QAccessibleInterface *label = QAccessible::queryAccessibleInterface(m_form->FileLabel);
    QVERIFY(label);
    QString whileRunning;
    auto c = connect(m_form->FilesLB->model(), &QAbstractItemModel::rowsInserted, this, [&] {
        if (whileRunning.isEmpty())
            whileRunning = label->text(QAccessible::Name);
    });
    runSearch("*.htm", m_dir.filePath("site"), "title");
    disconnect(c);
    const QRegularExpression running(QString("^%1/.* \\(\\d+ files searched, \\d+ found\\)$")
                                         .arg(QRegularExpression::escape(m_dir.filePath("site"))));
    QVERIFY2(running.match(whileRunning).hasMatch(), qPrintable(whileRunning));
    QCOMPARE(label->text(QAccessible::Name), QString("2 files found"));
    QCOMPARE(label->text(QAccessible::Description), QString("Search status"));
}

void TSearchFormTest::neverShownSavesNoPlacement()
{
    const QString file = m_dir.filePath("placement.ini");
    QFile::remove(file);
    {
        TSearchForm hidden;
        TIniFile ini(file);
        hidden.load(ini);
        hidden.save(ini);
        QVERIFY(ini.UpdateFile());
    }
    {
        TIniFile ini(file);
        QVERIFY(!ini.ValueExists("TSearchForm", "NormPos"));
        QVERIFY(ini.ValueExists("Search", "FindText"));
    }
    // So the next run centres it on its first showing.
    {
        TSearchForm form;
        TIniFile ini(file);
        form.load(ini);
        form.ShowFindFiles();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
        QVERIFY((form.frameGeometry().center() - centre).manhattanLength() <= 8);
        form.move(form.pos() + QPoint(-40, -30));
        form.save(ini);
        QVERIFY(ini.UpdateFile());
    }
    // A stored place stays as it is when the window is not shown in a run.
    QString stored;
    {
        TIniFile ini(file);
        stored = ini.ReadString("TSearchForm", "NormPos", "");
        QVERIFY(!stored.isEmpty());
        TSearchForm hidden;
        hidden.load(ini);
        hidden.move(0, 0);
        hidden.save(ini);
        QVERIFY(ini.UpdateFile());
    }
    TIniFile ini(file);
    QCOMPARE(ini.ReadString("TSearchForm", "NormPos", ""), stored);
}

QTEST_MAIN(TSearchFormTest)
#include "tst_SearchForm.moc"
