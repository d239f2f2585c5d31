// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "search/FileLbl.h"
#include "search/HstCombo.h"
#include "search/ResultList.h"
#include "search/SearchRunner.h"

#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class TIniFile;

// The "Find Files" window: set up a search by mask, folder and text, run it on
// a worker thread while the results fill the list, and pick one to show. It
// lives as long as the main window, so fields and results survive reopening.
class TSearchForm : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString currentMask READ currentMask WRITE setCurrentMask)
    Q_PROPERTY(QString currentFolder READ currentFolder WRITE setCurrentFolder)
public:
    enum TResultKind { rkNone = 0, rkGotoFile = 1, rkGotoFolder = 2 };

    explicit TSearchForm(QWidget *parent = nullptr);
    ~TSearchForm() override;

    // Histories, check boxes ("Search") and placement ("TSearchForm").
    void load(const TIniFile &ini);
    void save(TIniFile &ini) const;

    // Resets the result kind and shows the window modally over its parent; it
    // returns at once. When the window closes with "Go to file" or "Go to
    // folder", goToFile or goToFolder follows.
    void ShowFindFiles();
    int ResultKind() const { return m_resultKind; }
    bool isSearching() const { return m_runner->isRunning(); }

    // What the current-mask and current-folder buttons put into the fields: the
    // file list's mask and the folder tree's folder, fed by the main window.
    QString currentMask() const { return m_currentMask; }
    void setCurrentMask(const QString &mask) { m_currentMask = mask; }
    QString currentFolder() const { return m_currentFolder; }
    void setCurrentFolder(const QString &folder) { m_currentFolder = folder; }

    // The components, named as the window's parts.
    QWidget *TopPanel;
    QLabel *S_ForLabel;
    THistoryComboBox *MaskCB;
    QToolButton *CurrentMaskBtn;
    QLabel *S_InLabel;
    THistoryComboBox *PathCB;
    QToolButton *BrowseFolderBtn;
    QToolButton *CurrentFolderBtn;
    QCheckBox *FindTextCheck;
    THistoryComboBox *TextCB;
    QCheckBox *CaseCheck;
    QCheckBox *WholeCheck;
    QPushButton *StartStopBtn;
    QPushButton *CancelBtn;
    QWidget *SearchPanel;
    QLabel *SearchResultsLabel;
    TSearchResultList *FilesLB;
    QPushButton *GotoFileBtn;
    QPushButton *GotoFolderBtn;
    QFrame *StatusPanel;
    TFileLabel *FileLabel;

public Q_SLOTS:
    void StartStopBtnClick();
    void FindTextCheckClick();
    void CurrentMaskBtnClick();
    void CurrentFolderBtnClick();
    void BrowseFolderBtnClick();
    void GotoFileBtnClick();
    void GotoFolderBtnClick();
    void done(int result) override;

Q_SIGNALS:
    // The picked file's full path, and the text searched for (empty when the
    // contents were not searched), for the viewer to find on the page.
    void goToFile(const QString &path, const QString &text);
    // The picked file's folder, ending in "/".
    void goToFolder(const QString &folder);
    // A run has returned (after the window applied its outcome).
    void searchFinished(int hits);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void TopPanelResize();
    void SearchPanelResize();
    void searchDone(int hits);
    void applyResult(int result);
    void setTextControlsEnabled(bool on);
    void showProgress();
    void setStatus(const QString &text);

    TSearchRunner *m_runner;
    QString m_currentMask;
    QString m_currentFolder;
    QString m_lastBrowsed;
    QString m_searchedText; // the text of the run that filled the list
    int m_resultKind = rkNone;
    bool m_closePending = false;
    int m_pendingResult = Rejected;
    bool m_placed = false;    // a saved placement was applied, or the window centred
    bool m_everShown = false; // only a window that was shown has a placement to save
    QString m_runFolder;      // the folder being searched, for the status line
    int m_runSearched = 0;    // files examined so far in this run
    Qt::KeyboardModifiers m_clickModifiers;
};
