// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/Search.h"

#include "controls/MessDlgs.h"

#include "framework/IniFile.h"
#include "framework/Paths.h"
#include "framework/PopupKeys.h"
#include "framework/WindowPlacement.h"
#include "search/SearchResults.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QStyle>
#include <QToolButton>

namespace {

const QString SearchSection = QStringLiteral("Search");
const QString PlacementSection = QStringLiteral("TSearchForm");
constexpr int Gap = 8;
constexpr int DesignedTopHeight = 149;
constexpr int DesignedStatusHeight = 17;

} // namespace

TSearchForm::TSearchForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SearchForm"));
    setWindowTitle(tr("Find Files"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    GuardPopupKeys(); // Escape in an open drop-down closes only it, on Wayland too
    m_runner = new TSearchRunner(this);

    auto named = [](QWidget *w, const char *name, const QString &accessible) {
        w->setObjectName(QLatin1String(name));
        w->setAccessibleName(accessible);
    };
    auto speedButton = [&](const char *name, const QString &hint, QStyle::StandardPixmap icon) {
        auto *b = new QToolButton(TopPanel);
        named(b, name, hint);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus); // speed buttons never take the focus
        b->setIcon(style()->standardIcon(icon));
        return b;
    };

    TopPanel = new QWidget(this);
    named(TopPanel, "TopPanel", tr("Search parameters"));
    S_ForLabel = new QLabel(tr("Search &for:"), TopPanel);
    named(S_ForLabel, "S_ForLabel", tr("Search for:"));
    MaskCB = new THistoryComboBox(TopPanel);
    named(MaskCB, "MaskCB", tr("Search for"));
    S_ForLabel->setBuddy(MaskCB);
    CurrentMaskBtn = speedButton("CurrentMaskBtn", tr("Current mask, Ctrl+Click - Spec. mask"), QStyle::SP_FileIcon);
    S_InLabel = new QLabel(tr("Search &in:"), TopPanel);
    named(S_InLabel, "S_InLabel", tr("Search in:"));
    PathCB = new THistoryComboBox(TopPanel);
    named(PathCB, "PathCB", tr("Search in"));
    S_InLabel->setBuddy(PathCB);
    BrowseFolderBtn = speedButton("BrowseFolderBtn", tr("Browse folder"), QStyle::SP_DirOpenIcon);
    CurrentFolderBtn =
        speedButton("CurrentFolderBtn", tr("Current folder, Ctrl+Click - Current drive"), QStyle::SP_DirIcon);
    FindTextCheck = new QCheckBox(tr("Find &text:"), TopPanel);
    named(FindTextCheck, "FindTextCheck", tr("Find text"));
    TextCB = new THistoryComboBox(TopPanel);
    named(TextCB, "TextCB", tr("Text to find"));
    CaseCheck = new QCheckBox(tr("Cas&e sensitive"), TopPanel);
    named(CaseCheck, "CaseCheck", tr("Case sensitive"));
    WholeCheck = new QCheckBox(tr("&Whole words only"), TopPanel);
    named(WholeCheck, "WholeCheck", tr("Whole words only"));
    StartStopBtn = new QPushButton(tr("Start"), TopPanel);
    named(StartStopBtn, "StartStopBtn", tr("Start"));
    StartStopBtn->setDefault(true);
    CancelBtn = new QPushButton(tr("Cancel"), TopPanel);
    named(CancelBtn, "CancelBtn", tr("Cancel"));
    CancelBtn->setAutoDefault(false);

    SearchPanel = new QWidget(this);
    named(SearchPanel, "SearchPanel", tr("Search results"));
    SearchResultsLabel = new QLabel(tr("Search res&ults:"), SearchPanel);
    named(SearchResultsLabel, "SearchResultsLabel", tr("Search results:"));
    FilesLB = new TSearchResultList(SearchPanel);
    named(FilesLB, "FilesLB", tr("Search results"));
    SearchResultsLabel->setBuddy(FilesLB);
    GotoFileBtn = new QPushButton(tr("Go to file"), SearchPanel);
    named(GotoFileBtn, "GotoFileBtn", tr("Go to file"));
    GotoFileBtn->setAutoDefault(false);
    GotoFolderBtn = new QPushButton(tr("Go to folder"), SearchPanel);
    named(GotoFolderBtn, "GotoFolderBtn", tr("Go to folder"));
    GotoFolderBtn->setAutoDefault(false);
    StatusPanel = new QFrame(SearchPanel);
    named(StatusPanel, "StatusPanel", tr("Status"));
    StatusPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    FileLabel = new TFileLabel(StatusPanel);
    FileLabel->setObjectName(QStringLiteral("FileLabel"));
    setStatus(QString());
    FileLabel->SetSeparator(QStringLiteral("/"));
    FileLabel->SetDirection(drFromLeft);

    // Fixed places from the font's heights; the right-hand column and the widths
    // follow the panel's width in TopPanelResize.
    const int labelH = S_ForLabel->sizeHint().height();
    const int comboH = MaskCB->sizeHint().height();
    const int checkH = FindTextCheck->sizeHint().height();
    const int buttonW = std::max(75, StartStopBtn->sizeHint().width());
    const int buttonH = StartStopBtn->sizeHint().height();
    int y = 6;
    S_ForLabel->setGeometry(Gap, y, S_ForLabel->sizeHint().width(), labelH);
    const int maskY = y + labelH + 2;
    MaskCB->move(Gap, maskY);
    CurrentMaskBtn->setGeometry(0, maskY, comboH, comboH);
    StartStopBtn->setGeometry(0, maskY, buttonW, buttonH);
    CancelBtn->setGeometry(0, maskY + buttonH + 6, buttonW, buttonH);
    y = maskY + comboH + 4;
    S_InLabel->setGeometry(Gap, y, S_InLabel->sizeHint().width(), labelH);
    const int pathY = y + labelH + 2;
    PathCB->move(Gap, pathY);
    BrowseFolderBtn->setGeometry(0, pathY, comboH, comboH);
    CurrentFolderBtn->setGeometry(0, pathY, comboH, comboH);
    const int textY = pathY + comboH + 8;
    FindTextCheck->setGeometry(Gap, textY + (comboH - checkH) / 2, FindTextCheck->sizeHint().width(), checkH);
    TextCB->move(FindTextCheck->geometry().right() + 1 + Gap, textY);
    const int caseY = textY + comboH + 6;
    CaseCheck->setGeometry(Gap, caseY, CaseCheck->sizeHint().width(), checkH);
    WholeCheck->setGeometry(CaseCheck->geometry().right() + 1 + 2 * Gap, caseY, WholeCheck->sizeHint().width(), checkH);
    TopPanel->setFixedHeight(std::max(DesignedTopHeight, caseY + checkH + 6));

    SearchResultsLabel->setGeometry(Gap, 4, SearchResultsLabel->sizeHint().width(), labelH);
    FilesLB->move(Gap, 4 + labelH + 2);
    GotoFileBtn->resize(std::max(buttonW, GotoFileBtn->sizeHint().width()), buttonH);
    GotoFolderBtn->resize(std::max(buttonW, GotoFolderBtn->sizeHint().width()), buttonH);
    StatusPanel->setFixedHeight(std::max(DesignedStatusHeight, FileLabel->sizeHint().height() + 4));

    setTabOrder(MaskCB, PathCB);
    setTabOrder(PathCB, FindTextCheck);
    setTabOrder(FindTextCheck, TextCB);
    setTabOrder(TextCB, StartStopBtn);
    setTabOrder(StartStopBtn, CancelBtn);
    setTabOrder(CancelBtn, CaseCheck);
    setTabOrder(CaseCheck, WholeCheck);
    setTabOrder(WholeCheck, FilesLB);
    setTabOrder(FilesLB, GotoFileBtn);
    setTabOrder(GotoFileBtn, GotoFolderBtn);

    TopPanel->installEventFilter(this);
    CurrentMaskBtn->installEventFilter(this);
    CurrentFolderBtn->installEventFilter(this);
    SearchPanel->installEventFilter(this);
    connect(StartStopBtn, &QPushButton::clicked, this, &TSearchForm::StartStopBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Toggled, not clicked: a change through the keyboard or an assistive tool counts too.
    connect(FindTextCheck, &QCheckBox::toggled, this, &TSearchForm::FindTextCheckClick);
    connect(CurrentMaskBtn, &QToolButton::clicked, this, &TSearchForm::CurrentMaskBtnClick);
    connect(CurrentFolderBtn, &QToolButton::clicked, this, &TSearchForm::CurrentFolderBtnClick);
    connect(BrowseFolderBtn, &QToolButton::clicked, this, &TSearchForm::BrowseFolderBtnClick);
    connect(GotoFileBtn, &QPushButton::clicked, this, &TSearchForm::GotoFileBtnClick);
    connect(GotoFolderBtn, &QPushButton::clicked, this, &TSearchForm::GotoFolderBtnClick);
    connect(FilesLB, &QAbstractItemView::doubleClicked, this, &TSearchForm::GotoFileBtnClick);
    connect(FilesLB, &TSearchResultList::openRequested, this, &TSearchForm::GotoFileBtnClick);

    connect(m_runner, &TSearchRunner::folderChanged, this, [this](const QString &folder) {
        m_runFolder = folder;
        showProgress();
    });
    connect(m_runner, &TSearchRunner::hitsFound, this,
            [this](const QList<TSearchHit> &hits) { FilesLB->results()->append(hits); });
    connect(m_runner, &TSearchRunner::progress, this, [this](int filesSearched) {
        m_runSearched = filesSearched;
        showProgress();
    });
    connect(m_runner, &TSearchRunner::finished, this, &TSearchForm::searchDone);

    setTextControlsEnabled(false);
    setMinimumSize(320, TopPanel->height() + 140);
    resize(404, std::max(324, TopPanel->height() + 175));
}

TSearchForm::~TSearchForm() = default; // the runner stops and joins its worker

void TSearchForm::setTextControlsEnabled(bool on)
{
    TextCB->setEnabled(on);
    CaseCheck->setEnabled(on);
    WholeCheck->setEnabled(on);
}

void TSearchForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    TopPanel->setGeometry(0, 0, width(), TopPanel->height());
    SearchPanel->setGeometry(0, TopPanel->height(), width(), height() - TopPanel->height());
}

bool TSearchForm::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl+Click: the modifiers of the click itself, whatever the keyboard does since.
    if (event->type() == QEvent::MouseButtonRelease)
        m_clickModifiers = static_cast<QMouseEvent *>(event)->modifiers();
    if (event->type() == QEvent::Resize) {
        if (watched == TopPanel)
            TopPanelResize();
        else if (watched == SearchPanel)
            SearchPanelResize();
    }
    return QDialog::eventFilter(watched, event);
}

void TSearchForm::TopPanelResize()
{
    const int w = TopPanel->width();
    StartStopBtn->move(w - StartStopBtn->width() - Gap, StartStopBtn->y());
    CancelBtn->move(w - CancelBtn->width() - Gap, CancelBtn->y());
    CurrentMaskBtn->move(StartStopBtn->x() - CurrentMaskBtn->width() - Gap, CurrentMaskBtn->y());
    CurrentFolderBtn->move(StartStopBtn->x() - CurrentFolderBtn->width() - Gap, CurrentFolderBtn->y());
    BrowseFolderBtn->move(CurrentFolderBtn->x() - BrowseFolderBtn->width(), BrowseFolderBtn->y());
    const int comboH = MaskCB->sizeHint().height();
    MaskCB->resize(std::max(0, CurrentMaskBtn->x() - MaskCB->x() - Gap), comboH);
    PathCB->resize(std::max(0, BrowseFolderBtn->x() - PathCB->x() - Gap), comboH);
    TextCB->resize(std::max(0, StartStopBtn->x() - TextCB->x() - Gap), comboH);
}

void TSearchForm::SearchPanelResize()
{
    const int w = SearchPanel->width();
    const int h = SearchPanel->height();
    const int statusH = StatusPanel->height();
    StatusPanel->setGeometry(0, h - statusH, w, statusH);
    FileLabel->setGeometry(StatusPanel->contentsRect().adjusted(2, 0, -2, 0));
    const int buttonTop = h - GotoFileBtn->height() - statusH - Gap;
    GotoFileBtn->move(Gap, buttonTop);
    GotoFolderBtn->move(GotoFileBtn->geometry().right() + 1 + Gap, buttonTop);
    FilesLB->resize(std::max(0, w - FilesLB->x() - Gap),
                    std::max(0, h - FilesLB->y() - GotoFileBtn->height() - statusH - 16));
}

void TSearchForm::load(const TIniFile &ini)
{
    m_placed = WindowPlacement::Restore(this, ini, PlacementSection);
    setWindowState(windowState() & ~Qt::WindowMinimized); // it opens only when asked
    m_lastBrowsed.clear();
    m_resultKind = rkNone;
    MaskCB->LoadHistory(ini, QStringLiteral("MaskHistory"));
    PathCB->LoadHistory(ini, QStringLiteral("PathHistory"));
    FindTextCheck->setChecked(ini.ReadBool(SearchSection, QStringLiteral("FindText"), false));
    CaseCheck->setChecked(ini.ReadBool(SearchSection, QStringLiteral("CaseSensitive"), false));
    WholeCheck->setChecked(ini.ReadBool(SearchSection, QStringLiteral("WholeWordsOnly"), false));
    TextCB->LoadHistory(ini, QStringLiteral("TextHistory"));
    setTextControlsEnabled(FindTextCheck->isChecked());
}

void TSearchForm::save(TIniFile &ini) const
{
    // A window never shown in this run has no place of its own: what the file
    // holds stays, and a first showing is centred.
    if (m_everShown)
        WindowPlacement::Save(this, ini, PlacementSection);
    MaskCB->SaveHistory(ini, QStringLiteral("MaskHistory"));
    PathCB->SaveHistory(ini, QStringLiteral("PathHistory"));
    ini.WriteBool(SearchSection, QStringLiteral("FindText"), FindTextCheck->isChecked());
    ini.WriteBool(SearchSection, QStringLiteral("CaseSensitive"), CaseCheck->isChecked());
    ini.WriteBool(SearchSection, QStringLiteral("WholeWordsOnly"), WholeCheck->isChecked());
    TextCB->SaveHistory(ini, QStringLiteral("TextHistory"));
}

void TSearchForm::showEvent(QShowEvent *event)
{
    m_everShown = true;
    QDialog::showEvent(event);
}

void TSearchForm::ShowFindFiles()
{
    m_resultKind = rkNone;
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    if (!m_placed) {
        // First showing without a saved place: centred on the screen.
        m_placed = true;
        QScreen *screen =
            parentWidget() && parentWidget()->screen() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        if (screen)
            move(screen->availableGeometry().center() - rect().center());
    }
    setWindowModality(parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
}

void TSearchForm::StartStopBtnClick()
{
    if (m_runner->isRunning()) {
        m_runner->requestStop();
        return;
    }
    const QString mask = MaskCB->currentText().trimmed();
    MaskCB->AddToHistory(mask);
    MaskCB->setEditText(mask);
    const QString folder = PathCB->currentText().trimmed();
    PathCB->AddToHistory(folder);
    PathCB->setEditText(folder);
    const QString text = TextCB->currentText();
    TextCB->AddToHistory(text);
    TextCB->setEditText(text);

    TSearchParams params;
    params.startFolder = folder;
    params.maskText = mask;
    params.text = FindTextCheck->isChecked() ? text : QString();
    params.caseSensitive = CaseCheck->isChecked();
    params.wholeWords = WholeCheck->isChecked();
    m_searchedText = params.text;

    FilesLB->results()->clear(!params.text.isEmpty());
    m_runFolder.clear();
    m_runSearched = 0;
    StartStopBtn->setText(tr("Stop"));
    StartStopBtn->setAccessibleName(tr("Stop"));

    m_runner->start(params);
}

void TSearchForm::searchDone(int hits)
{
    if (hits >= 0)
        setStatus(tr(" %1 files found").arg(QLocale().toString(hits)));
    StartStopBtn->setText(tr("Start"));
    StartStopBtn->setAccessibleName(tr("Start"));
    QApplication::beep();
    if (m_closePending) {
        m_closePending = false;
        applyResult(m_pendingResult);
    }
    Q_EMIT searchFinished(hits);
}

void TSearchForm::showProgress()
{
    // The folder, then the counts: the label shortens the path and keeps its
    // last part, which the counts are.
    if (m_runFolder.isEmpty())
        return;
    setStatus(tr(" %1 (%2 files searched, %3 found)")
                  .arg(m_runFolder, QLocale().toString(m_runSearched), QLocale().toString(FilesLB->count())));
}

void TSearchForm::setStatus(const QString &text)
{
    FileLabel->SetFileName(text);
    // Screen readers get the whole line, which the label may show shortened.
    const QString spoken = text.trimmed();
    FileLabel->setAccessibleName(spoken.isEmpty() ? tr("Search status") : spoken);
    FileLabel->setAccessibleDescription(tr("Search status"));
}

void TSearchForm::FindTextCheckClick()
{
    const bool on = FindTextCheck->isChecked();
    setTextControlsEnabled(on);
    if (on && isVisible())
        TextCB->setFocus();
}

void TSearchForm::CurrentMaskBtnClick()
{
    const bool ctrl = (m_clickModifiers | QApplication::keyboardModifiers()) & Qt::ControlModifier;
    m_clickModifiers = Qt::NoModifier;
    MaskCB->setEditText(ctrl ? QStringLiteral("*.htm;*.html;*.txt") : m_currentMask);
}

void TSearchForm::CurrentFolderBtnClick()
{
    const bool ctrl = (m_clickModifiers | QApplication::keyboardModifiers()) & Qt::ControlModifier;
    m_clickModifiers = Qt::NoModifier;
    QString folder = m_currentFolder;
    if (ctrl && !folder.isEmpty()) {
        // The "drive" of a folder is the mount point of the volume holding it.
        const QStorageInfo volume(folder);
        if (volume.isValid())
            folder = volume.rootPath();
    }
    PathCB->setEditText(folder);
}

void TSearchForm::BrowseFolderBtnClick()
{
    const QString folder = BrowseForFolder(tr("Select the folder you want to search."), m_lastBrowsed, this);
    if (folder.isEmpty())
        return;
    m_lastBrowsed = folder;
    PathCB->setEditText(folder);
}

void TSearchForm::GotoFileBtnClick()
{
    if (FilesLB->pickedRow() < 0)
        return;
    m_resultKind = rkGotoFile;
    done(Accepted);
}

void TSearchForm::GotoFolderBtnClick()
{
    if (FilesLB->pickedRow() < 0)
        return;
    m_resultKind = rkGotoFolder;
    done(Accepted);
}

void TSearchForm::done(int result)
{
    if (m_runner->isRunning()) {
        // Closing now would lift the modality under a running search: note the
        // wish, stop the run, and close when it has returned.
        m_closePending = true;
        m_pendingResult = result;
        m_runner->requestStop();
        return;
    }
    applyResult(result);
}

void TSearchForm::applyResult(int result)
{
    QDialog::done(result);
    if (result != Accepted || m_resultKind == rkNone)
        return;
    const int row = FilesLB->pickedRow();
    if (row < 0)
        return;
    const QString path = FilesLB->path(row);
    if (m_resultKind == rkGotoFile) {
        Q_EMIT goToFile(path, m_searchedText);
    } else {
        Q_EMIT goToFolder(path.left(path.lastIndexOf(QLatin1Char('/')) + 1)); // by the string: names keep their bytes
    }
}
