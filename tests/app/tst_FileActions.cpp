// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FileActions.h"
#include "framework/NativeNames.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A file list over a real folder: names sorted, one selection.
class TFakeWindow : public TFileActionsHost
{
public:
    QString folder;
    QStringList names;
    int index = -1;
    QStringList bookmarkList;
    bool suppressOpen = false;
    QStringList log;
    QWidget window;

    void rescan()
    {
        names = QDir(folder).entryList(QDir::Files, QDir::Name);
        index = -1;
    }
    void select(const QString &name) { index = int(names.indexOf(name)); }

    QString SelectedFile() const override
    {
        if (index < 0 || index >= names.size())
            return QString();
        const QString path = folder + "/" + names[index];
        struct stat st; // by its bytes: a name may be no UTF-8
        return ::stat(NativeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode) ? path : QString();
    }
    QString currentFolder() const override { return folder; }
    QStringList bookmarks() const override { return bookmarkList; }
    int ItemIndex() const override { return index; }
    int ItemCount() const override { return int(names.size()); }
    void selectItem(int i) override
    {
        index = i;
        log << QString("select %1 %2").arg(i).arg(suppressOpen ? "quiet" : "OPENS");
    }
    void setSuppressOpen(bool on) override { suppressOpen = on; }
    void RefreshFileList() override
    {
        rescan();
        log << "refresh";
    }
    void RenameSelected(const QString &name) override
    {
        names[index] = name;
        log << "renamed " + name;
    }
    void ConfigureBookmarks() override { log << "configure"; }
    void rebuildRunWithMenu(QMenu *) override { log << "runwith"; }
    QWidget *dialogOwner() const override { return const_cast<QWidget *>(&window); }
};

class TAnswerYes : public TFileOpQuestions
{
public:
    QStringList asked;
    TAnswer answer = anYes;
    TAnswer ConfirmReplace(const QString &, const QString &t) override { return note("replace " + t); }
    TAnswer ConfirmCreateFolder(const QString &f) override { return note("mkdir " + f); }
    TAnswer ConfirmDelete(const QString &p, bool toTrash) override
    {
        return note((toTrash ? "trash " : "delete ") + p);
    }
    TAnswer ConfirmDeleteWithoutTrash(const QString &p, const QString &) override { return note("notrash " + p); }
    void ShowError(const QString &t) override { asked << "error " + t; }
    void BeginProgress(const QString &, const QString &, qint64) override {}
    bool UpdateProgress(qint64) override { return true; }
    void EndProgress() override {}
    bool ProgressTakesInput() const override { return false; }

private:
    TAnswer note(const QString &q)
    {
        asked << q;
        return answer;
    }
};

static bool touch(const QString &path, const QByteArray &data = "x")
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

class TFileActionsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void menuItemsAndStates();
    void targetMenus_data();
    void targetMenus();
    void copyAskingForName();
    void secondBrowseStartsAtLastFolder();
    void badNamesAreRefused_data();
    void badNamesAreRefused();
    void cancelEndsWithoutTrace();
    void renameKeepsThePlace();
    void renameKeepsUntouchedBytes();
    void questionsShowNameOnOneLine_data();
    void questionsShowNameOnOneLine();
    void deleteSelectsNeighbour_data();
    void deleteSelectsNeighbour();
    void moveToBookmark();
    void failureLeavesList();

private:
    QStringList captions(QMenu *menu) const;
    std::optional<QTemporaryDir> m_dir;
    std::unique_ptr<TFakeWindow> m_win;
    std::unique_ptr<TFileActions> m_actions;
    TAnswerYes m_answers;
    QStringList m_prompts;
    QStringList m_texts; // answers of AskText, in order ("<cancel>" = Cancel)
    QString m_folderChoice;
    QStringList m_errors;
    Qt::KeyboardModifiers m_modifiers;
};

void TFileActionsTest::init()
{
    m_dir.emplace();
    QVERIFY(QDir().mkpath(m_dir->filePath("shown")) && QDir().mkpath(m_dir->filePath("target")));
    for (const char *name : {"a.htm", "b.htm", "page.htm"})
        QVERIFY(touch(m_dir->filePath(QString("shown/") + name), name));
    m_actions.reset();
    m_win = std::make_unique<TFakeWindow>();
    m_win->folder = m_dir->filePath("shown");
    m_win->rescan();
    m_actions = std::make_unique<TFileActions>(m_win.get());
    m_answers = TAnswerYes();
    m_actions->FileOper()->SetQuestions(&m_answers);
    m_prompts.clear();
    m_texts.clear();
    m_errors.clear();
    m_folderChoice = m_dir->filePath("target");
    m_modifiers = {};
    TFileActionsPrompts p;
    p.AskText = [this](const QString &caption, const QString &prompt, const QString &text) -> std::optional<QString> {
        m_prompts << QString("ask %1|%2|%3").arg(caption, prompt, text);
        const QString answer = m_texts.isEmpty() ? text : m_texts.takeFirst();
        if (answer == "<cancel>")
            return std::nullopt;
        return answer;
    };
    p.ChooseFolder = [this](const QString &title, const QString &start) {
        m_prompts << QString("folder %1|%2").arg(title, start);
        return m_folderChoice;
    };
    p.ShowError = [this](const QString &text) { m_errors << text; };
    p.Modifiers = [this] { return m_modifiers; };
    m_actions->SetPrompts(p);
}

QStringList TFileActionsTest::captions(QMenu *menu) const
{
    QStringList list;
    for (QAction *a : menu->actions())
        list << (a->isSeparator() ? "-" : a->text());
    return list;
}

void TFileActionsTest::menuItemsAndStates()
{
    QMenu *menu = m_actions->FileListMenu();
    QCOMPARE(menu->objectName(), QString("FileListMenu"));
    QCOMPARE(captions(menu), (QStringList{"&Copy to", "Mo&ve to", "Re&name...", "&Delete...", "-", "&Run With", "-",
                                          "R&efresh directory", "-", "De&tails", "&Arrange Icons", "-", "Properties"}));
    QCOMPARE(captions(m_actions->ArrangeItem->menu()), (QStringList{"by &Name", "by &Size", "by &Type", "by &Date"}));

    m_actions->FileListMenuPopup();
    QCOMPARE(m_win->log, QStringList{"runwith"});
    for (QAction *a : {m_actions->CopyToItem, m_actions->MoveToItem, m_actions->RenameItem, m_actions->DeleteItem,
                       m_actions->RunWithItem, m_actions->PropItem})
        QVERIFY(!a->isEnabled());
    QVERIFY(m_actions->RefreshDirItem->isEnabled() && m_actions->DetailsItem->isEnabled());

    m_win->select("a.htm");
    m_actions->FileListMenuPopup();
    QVERIFY(m_actions->CopyToItem->isEnabled() && m_actions->PropItem->isEnabled());
}

void TFileActionsTest::targetMenus_data()
{
    QTest::addColumn<QStringList>("bookmarks");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("none") << QStringList{} << QStringList{"&Browse...", "-", "&Configure Bookmarks..."};
    QTest::newRow("two folders and a file")
        << QStringList{"%/target", "%/shown/a.htm", "%/shown", "%/missing"}
        << QStringList{"&Browse...", "-", "%/target", "%/shown", "-", "&Configure Bookmarks..."};
    QTest::newRow("only files") << QStringList{"%/shown/a.htm"}
                                << QStringList{"&Browse...", "-", "-", "&Configure Bookmarks..."};
    QTest::newRow("bar and ampersand are part of the name")
        << QStringList{"%/pipe|dir", "%/R&D"}
        << QStringList{"&Browse...", "-", "%/pipe|dir", "%/R&&D", "-", "&Configure Bookmarks..."};
}

void TFileActionsTest::targetMenus()
{
    QFETCH(QStringList, bookmarks);
    QFETCH(QStringList, expected);
    bookmarks.replaceInStrings("%", m_dir->path());
    expected.replaceInStrings("%", m_dir->path());
    for (const QString &b : std::as_const(bookmarks))
        if (b.contains('|') || b.contains('&'))
            QVERIFY(QDir().mkpath(b));
    m_win->bookmarkList = bookmarks;
    for (int round = 0; round < 2; ++round) { // rebuilt each time, never doubled
        m_actions->FileListMenuPopup();
        QCOMPARE(captions(m_actions->CopyToItem->menu()), expected);
        QCOMPARE(captions(m_actions->MoveToItem->menu()), expected);
    }
    // The whole path is the tooltip of each bookmark item.
    for (QAction *a : m_actions->CopyToItem->menu()->actions())
        if (a->text().startsWith(m_dir->path()))
            QVERIFY(bookmarks.contains(a->toolTip()));
    m_actions->CopyToItem->menu()->actions().last()->trigger();
    QCOMPARE(m_win->log.last(), QString("configure"));
}

void TFileActionsTest::copyAskingForName()
{
    m_win->select("page.htm");
    m_modifiers = Qt::ControlModifier;
    m_texts << "new.htm";
    m_actions->CopyToItem->menu()->actions().first()->trigger();
    QCOMPARE(m_prompts, (QStringList{"ask Copy page.htm as:|Enter new name for:|page.htm",
                                     "folder Select folder you want copy file new.htm to:|"}));
    QCOMPARE(m_actions->LastTargetFolder(), m_dir->filePath("target"));
    QFile copy(m_dir->filePath("target/new.htm"));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("page.htm"));
    QVERIFY(QFileInfo::exists(m_dir->filePath("shown/page.htm")));
    QVERIFY(m_win->log.isEmpty()); // a copy does not refresh the list
}

void TFileActionsTest::secondBrowseStartsAtLastFolder()
{
    m_win->select("a.htm");
    m_actions->CopyBrowseClick();
    m_win->select("b.htm");
    m_actions->CopyBrowseClick();
    QCOMPARE(m_prompts.last(), "folder Select folder you want copy file b.htm to:|" + m_dir->filePath("target"));
    QVERIFY(QFileInfo::exists(m_dir->filePath("target/b.htm")));
}

void TFileActionsTest::badNamesAreRefused_data()
{
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("typed");
    for (const QString &name :
         {QString("sub/x.htm"), QString("../x.htm"), QString("."), QString(".."), QString("a") + QChar(0) + "b"}) {
        QTest::addRow("rename to %s", qPrintable(QString(name).replace(QChar(0), "NUL"))) << int(foRename) << name;
        QTest::addRow("copy as %s", qPrintable(QString(name).replace(QChar(0), "NUL"))) << int(foCopy) << name;
    }
}

void TFileActionsTest::badNamesAreRefused()
{
    QFETCH(int, op);
    QFETCH(QString, typed);
    QVERIFY(QDir().mkpath(m_dir->filePath("shown/sub")));
    m_win->select("a.htm");
    m_texts << typed;
    m_actions->DoFileOperation(TFileOp(op), true, true, QString());
    QCOMPARE(m_errors.size(), 1);
    QVERIFY(m_errors[0].contains("is not a valid file name"));
    QVERIFY(QFileInfo::exists(m_dir->filePath("shown/a.htm")));
    QCOMPARE(QDir(m_dir->filePath("shown/sub")).entryList(QDir::Files), QStringList());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList());
    QCOMPARE(QDir(m_dir->filePath("target")).entryList(QDir::Files), QStringList());
    QVERIFY(m_actions->LastTargetFolder().isEmpty());
    QVERIFY(m_answers.asked.isEmpty());
}

void TFileActionsTest::cancelEndsWithoutTrace()
{
    m_win->select("a.htm");
    m_texts << "<cancel>";
    m_actions->DoFileOperation(foCopy, true, true, QString());
    m_texts << "";
    m_actions->DoFileOperation(foRename, true, false, QString());
    m_folderChoice.clear();
    m_actions->DoFileOperation(foMove, true, false, QString());
    QVERIFY(m_actions->LastTargetFolder().isEmpty());
    QCOMPARE(QDir(m_dir->filePath("shown")).entryList(QDir::Files), (QStringList{"a.htm", "b.htm", "page.htm"}));
    QVERIFY(m_win->log.isEmpty() && m_errors.isEmpty() && m_answers.asked.isEmpty());
}

void TFileActionsTest::renameKeepsThePlace()
{
    m_win->select("a.htm");
    m_texts << "z.htm";
    m_actions->RenameItemClick();
    QCOMPARE(m_prompts.first(), QString("ask Rename file|Enter new name for:|a.htm"));
    QVERIFY(!QFileInfo::exists(m_dir->filePath("shown/a.htm")));
    QVERIFY(QFileInfo::exists(m_dir->filePath("shown/z.htm")));
    QCOMPARE(m_win->log, QStringList{"renamed z.htm"});
    QCOMPARE(m_win->names.first(), QString("z.htm"));
}

static bool touchNative(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    return fd >= 0 && ::close(fd) == 0;
}

static bool existsNative(const QByteArray &path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

void TFileActionsTest::renameKeepsUntouchedBytes()
{
    const QByteArray folder = QFile::encodeName(m_win->folder) + "/";
    QVERIFY(touchNative(folder + "x\xe9y.htm"));
    m_win->names = QStringList{NameFromNative(QByteArray("x\xe9y.htm"))};
    m_win->index = 0;
    // The field shows U+FFFD for the byte; the user types "2" before the dot.
    m_texts << QStringLiteral("x\uFFFDy2.htm");
    m_actions->RenameItemClick();
    QCOMPARE(m_prompts.first(), QStringLiteral("ask Rename file|Enter new name for:|x\uFFFDy.htm"));
    QVERIFY(existsNative(folder + "x\xe9y2.htm"));
    QVERIFY(!existsNative(folder + "x\xe9y.htm"));
    QVERIFY(!existsNative(folder + "x\xef\xbf\xbdy2.htm"));
    QCOMPARE(NativeName(m_win->names.first()), QByteArray("x\xe9y2.htm"));
}

void TFileActionsTest::questionsShowNameOnOneLine_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QString>("question");
    QTest::newRow("newline, to the trash") << QByteArray("two\nlines.htm") << false << "trash /two\u240Alines.htm";
    QTest::newRow("tab and byte, for good") << QByteArray("caf\xe9\t.htm") << true << "delete /caf\uFFFD\u2409.htm";
}

void TFileActionsTest::questionsShowNameOnOneLine()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, shift);
    QFETCH(QString, question);
    const QByteArray folder = QFile::encodeName(m_win->folder) + "/";
    QVERIFY(touchNative(folder + name));
    m_win->names = QStringList{NameFromNative(name)};
    m_win->index = 0;
    TAnswerYes dialogs; // under the program's own rewriting of names
    dialogs.answer = TFileOpQuestions::anNo;
    m_actions->SetDialogs(&dialogs);
    m_actions->DeleteKey(shift);
    QCOMPARE(dialogs.asked.size(), 1);
    QCOMPARE(dialogs.asked.first(), question.replace(QLatin1String(" /"), QLatin1Char(' ') + m_win->folder + "/"));
    QVERIFY(!dialogs.asked.first().contains(QLatin1Char('\n')));
    QVERIFY(existsNative(folder + name)); // answered No
    m_actions->SetDialogs(nullptr);
}

void TFileActionsTest::deleteSelectsNeighbour_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("victim");
    QTest::addColumn<bool>("shift");
    QTest::addColumn<QString>("selectedAfter");
    QTest::newRow("middle file, to the trash")
        << QStringList{"a.htm", "b.htm", "page.htm"} << "b.htm" << false << "page.htm";
    QTest::newRow("last file") << QStringList{"a.htm", "b.htm", "page.htm"} << "page.htm" << false << "b.htm";
    QTest::newRow("only file, Shift held") << QStringList{"a.htm"} << "a.htm" << true << "";
}

void TFileActionsTest::deleteSelectsNeighbour()
{
    QFETCH(QStringList, files);
    QFETCH(QString, victim);
    QFETCH(bool, shift);
    QFETCH(QString, selectedAfter);
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir->filePath("home/share")));
    for (const QString &name : QDir(m_win->folder).entryList(QDir::Files))
        if (!files.contains(name))
            QFile::remove(m_win->folder + "/" + name);
    m_win->rescan();
    m_win->select(victim);
    m_modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
    m_actions->DeleteItemClick();
    qputenv("XDG_DATA_HOME", oldData);
    QCOMPARE(m_answers.asked, QStringList{(shift ? "delete " : "trash ") + m_win->folder + "/" + victim});
    QVERIFY(!QFileInfo::exists(m_win->folder + "/" + victim));
    QCOMPARE(QFileInfo::exists(m_dir->filePath("home/share/Trash/files/") + victim), !shift);
    QCOMPARE(m_win->log.first(), QString("refresh"));
    if (selectedAfter.isEmpty()) {
        QCOMPARE(m_win->log.size(), 1);
        QVERIFY(m_win->SelectedFile().isEmpty());
    } else {
        QCOMPARE(m_win->log.last(), QString("select %1 quiet").arg(m_win->names.indexOf(selectedAfter)));
        QCOMPARE(m_win->SelectedFile(), m_win->folder + "/" + selectedAfter);
    }
    QVERIFY(!m_win->suppressOpen);
}

void TFileActionsTest::moveToBookmark()
{
    m_win->bookmarkList = {m_dir->filePath("shown/a.htm"), m_dir->filePath("target")};
    m_win->select("a.htm");
    m_actions->FileListMenuPopup();
    QAction *item = m_actions->MoveToItem->menu()->actions().at(2);
    QCOMPARE(item->text(), m_dir->filePath("target"));
    item->trigger();
    QVERIFY(m_prompts.isEmpty());
    QVERIFY(!QFileInfo::exists(m_dir->filePath("shown/a.htm")));
    QVERIFY(QFileInfo::exists(m_dir->filePath("target/a.htm")));
    QCOMPARE(m_actions->LastTargetFolder(), m_dir->filePath("target"));
    QCOMPARE(m_win->log, (QStringList{"runwith", "refresh", "select 0 quiet"}));
}

void TFileActionsTest::failureLeavesList()
{
    QVERIFY(touch(m_dir->filePath("target/a.htm"), "other"));
    m_win->select("a.htm");
    m_folderChoice = m_dir->filePath("shown/a.htm"); // a file, not a folder
    m_actions->MoveBrowseClick();
    QVERIFY(m_answers.asked.value(0).startsWith("error "));
    QVERIFY(m_win->log.isEmpty());
    QVERIFY(QFileInfo::exists(m_dir->filePath("shown/a.htm")));
}

QTEST_MAIN(TFileActionsTest)
#include "tst_FileActions.moc"
