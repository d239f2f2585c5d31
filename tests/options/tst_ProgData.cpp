// SPDX-License-Identifier: GPL-3.0-or-later
#include "options/ProgData.h"

#include "framework/IniFile.h"

#include "WhenModal.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// "Run With" programs: the entry format and its storage, starting a program
// with the file as one argument, the submenu and the entry dialog.
class TProgDataTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void entries_data();
    void entries();
    void startsWithOneArgument_data();
    void startsWithOneArgument();
    void cannotStart();
    void menuStructure();
    void menuRunsProgram();
    void menuReportsFailure();
    void entryDialog();
    void programPickerLists_data();
    void programPickerLists();

private:
    QString writeScript();
    QByteArray waitForArgs();

    std::optional<QTemporaryDir> m_dir;
};

void TProgDataTest::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
}

// A program whose path has blanks; it records its arguments one per line.
QString TProgDataTest::writeScript()
{
    QDir(m_dir->path()).mkpath("my tools");
    QString path = m_dir->filePath("my tools/record args.sh");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("#!/bin/sh\n"
            "out=\"$(dirname \"$0\")/args.txt\"\n"
            "printf '%s\\n' \"$#\" > \"$out.tmp\"\n"
            "for a in \"$@\"; do printf '[%s]\\n' \"$a\" >> \"$out.tmp\"; done\n"
            "mv \"$out.tmp\" \"$out\"\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QByteArray TProgDataTest::waitForArgs()
{
    const QString out = m_dir->filePath("my tools/args.txt");
    if (!QTest::qWaitFor([&] { return QFile::exists(out); }, 60000))
        return "<no run>";
    QFile f(out);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void TProgDataTest::entries_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("caption");
    const QString b = QString(ProgramEntry::Separator);
    QTest::newRow("plain") << ProgramEntry::Make("&Edit", "/usr/bin/gedit") << "&Edit"
                           << "/usr/bin/gedit"
                           << "&Edit";
    QTest::newRow("caption stops at the bar")
        << ProgramEntry::Make("Gimp|image editor", "/usr/bin/gimp") << "Gimp|image editor"
        << "/usr/bin/gimp"
        << "Gimp";
    QTest::newRow("blanks trimmed") << ("  Viewer  " + b + "   /opt/my viewer/run  ") << "Viewer"
                                    << "/opt/my viewer/run"
                                    << "Viewer";
    QTest::newRow("separator inside the command cuts it") << ProgramEntry::Make("X", "/bin/a" + b + "rest") << "X"
                                                          << "/bin/a"
                                                          << "X";
    QTest::newRow("leading separator") << (b + " /bin/x") << "/bin/x"
                                       << ""
                                       << "/bin/x";
    QTest::newRow("no separator") << "just a name"
                                  << "just a name"
                                  << ""
                                  << "just a name";
}

void TProgDataTest::entries()
{
    QFETCH(QString, entry);
    QFETCH(QString, name);
    QFETCH(QString, commandLine);
    QFETCH(QString, caption);
    QCOMPARE(ProgramEntry::Name(entry), name);
    QCOMPARE(ProgramEntry::CommandLine(entry), commandLine);
    QCOMPARE(ProgramEntry::MenuCaption(entry), caption);
}

void TProgDataTest::startsWithOneArgument_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("blanks") << "docs/a page with blanks.htm";
    QTest::newRow("leading dash") << "-rf";
    QTest::newRow("quotes and dollar") << "it's \"$HOME\" `x`.htm";
}

void TProgDataTest::startsWithOneArgument()
{
    QFETCH(QString, file);
    const QString script = writeScript();
    QVERIFY(!script.isEmpty());
    const QString before = QDir::currentPath();
    QDir::setCurrent(m_dir->path());
    const QString full = m_dir->filePath(file);
    QString error;
    // A relative name is made full, so a leading "-" never reads as an option.
    const bool ok = StartProgram(script, file, &error);
    QDir::setCurrent(before);
    QVERIFY2(ok, qPrintable(error));
    QCOMPARE(waitForArgs(), "1\n[" + full.toUtf8() + "]\n");
}

void TProgDataTest::cannotStart()
{
    QString error;
    QVERIFY(!StartProgram(m_dir->filePath("no such program"), "/x.htm", &error));
    QVERIFY2(error.startsWith("Cannot start " + m_dir->filePath("no such program") + ":\n"), qPrintable(error));
    QVERIFY(error.size() > QString("Cannot start " + m_dir->filePath("no such program") + ":\n").size());

    // A file that is not executable.
    const QString plain = m_dir->filePath("plain.txt");
    QFile f(plain);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("text");
    f.close();
    QVERIFY(!StartProgram(plain, "/x.htm", &error));
    QVERIFY(error.startsWith("Cannot start " + plain + ":\n"));
}

void TProgDataTest::menuStructure()
{
    QWidget owner;
    TRunWithMenu menu(&owner);
    QCOMPARE(menu.Menu()->title(), QString("&Run With"));
    menu.Rebuild({}, "/x.htm");
    QList<QAction *> items = menu.Menu()->actions();
    QCOMPARE(items.size(), 3);
    QCOMPARE(items[0]->text(), QString("&Associated program"));
    QVERIFY(items[1]->isSeparator());
    QCOMPARE(items[2]->text(), QString("&Configure programs..."));

    menu.Rebuild({ProgramEntry::Make("&Gimp|image editor", "/usr/bin/gimp"), ProgramEntry::Make("Edit", "/usr/bin/ed")},
                 "/x.htm");
    items = menu.Menu()->actions();
    QCOMPARE(items.size(), 6);
    QVERIFY(items[1]->isSeparator());
    QCOMPARE(items[2]->text(), QString("&Gimp"));
    QCOMPARE(items[3]->text(), QString("Edit"));
    QVERIFY(items[4]->isSeparator());
    QCOMPARE(items[5], menu.ConfigProgsItem);
    QVERIFY(menu.Menu()->menuAction()->isEnabled());

    menu.Rebuild({ProgramEntry::Make("Edit", "/usr/bin/ed")}, QString());
    QCOMPARE(menu.Menu()->actions().size(), 5);
    QVERIFY(!menu.Menu()->menuAction()->isEnabled());

    QSignalSpy configure(&menu, &TRunWithMenu::ConfigProgsItemClick);
    menu.ConfigProgsItem->trigger();
    QCOMPARE(configure.count(), 1);
}

void TProgDataTest::menuRunsProgram()
{
    const QString script = writeScript();
    const QString file = m_dir->filePath("page one.htm");
    QWidget owner;
    TRunWithMenu menu(&owner);
    menu.Rebuild({ProgramEntry::Make("Other", "/bin/false"), ProgramEntry::Make("Record", script)}, file);
    QSignalSpy started(&menu, &TRunWithMenu::started);
    menu.Menu()->actions()[3]->trigger();
    QCOMPARE(started.count(), 1);
    QCOMPARE(started[0][0].toString(), script);
    QCOMPARE(waitForArgs(), "1\n[" + file.toUtf8() + "]\n");
}

void TProgDataTest::menuReportsFailure()
{
    QWidget owner;
    TRunWithMenu menu(&owner);
    const QString missing = m_dir->filePath("gone/prog");
    menu.Rebuild({ProgramEntry::Make("Gone", missing)}, "/x.htm");
    QSignalSpy failed(&menu, &TRunWithMenu::startFailed);
    QString boxText;
    whenModal([&](QWidget *w) {
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            boxText = box->text();
            box->accept();
        }
    });
    menu.Menu()->actions()[2]->trigger();
    QCOMPARE(failed.count(), 1);
    QVERIFY(boxText.startsWith("Cannot start " + missing + ":"));
}

void TProgDataTest::entryDialog()
{
    TProgDataForm form;
    QVERIFY(!form.OKBtn->isEnabled());
    form.NameEdit->setText("   ");
    form.FilenameEdit->setText("/bin/x");
    QVERIFY(!form.OKBtn->isEnabled());
    form.NameEdit->setText("X");
    QVERIFY(form.OKBtn->isEnabled());
    form.FilenameEdit->setText("  ");
    QVERIFY(!form.OKBtn->isEnabled());
    QVERIFY(form.width() >= 426 && form.height() >= 124);

    QString name = "Old", command = "/bin/old";
    whenModal([](QWidget *w) {
        w->findChild<QLineEdit *>("NameEdit")->setText("New");
        w->findChild<QLineEdit *>("FilenameEdit")->setText("/opt/my app/run");
        w->findChild<QPushButton *>("OKBtn")->click();
    });
    QVERIFY(EditProgramEntry(nullptr, "Edit", name, command));
    QCOMPARE(name, QString("New"));
    QCOMPARE(command, QString("/opt/my app/run"));

    whenModal([](QWidget *w) {
        QCOMPARE(w->windowTitle(), QString("Add"));
        w->findChild<QLineEdit *>("NameEdit")->setText("Changed");
        w->findChild<QPushButton *>("CancelBtn")->click();
    });
    QVERIFY(!EditProgramEntry(nullptr, "Add", name, command));
    QCOMPARE(name, QString("New"));
}

// The "..." dialog lists folders and the files that can be run, nothing else.
void TProgDataTest::programPickerLists_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind"); // dir, exe, file, link
    QTest::addColumn<bool>("listed");
    QTest::newRow("folder") << "tools"
                            << "dir" << true;
    QTest::newRow("executable") << "run me"
                                << "exe" << true;
    QTest::newRow("plain file") << "notes.txt"
                                << "file" << false;
    QTest::newRow("link to an executable") << "viewer"
                                           << "link" << true;
    QTest::newRow("hidden executable") << ".secret"
                                       << "exe" << false;
}

void TProgDataTest::programPickerLists()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, listed);
    const QString folder = m_dir->filePath("pick");
    QVERIFY(QDir().mkpath(folder));
    // A neighbour that is always listed: the folder has been read once it shows.
    QVERIFY(QDir().mkpath(folder + "/always"));
    const QString path = folder + "/" + name;
    if (kind == "dir") {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == "link") {
        QVERIFY(QFile::link("/bin/sh", path));
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
        if (kind == "exe")
            p |= QFile::ExeOwner;
        QVERIFY(f.setPermissions(p));
    }

    TProgDataForm form;
    QStringList shown;
    whenModal([&](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        if (!dialog)
            return;
        dialog->setDirectory(folder);
        auto *view = dialog->findChild<QListView *>("listView");
        auto names = [&] {
            QStringList out;
            const QModelIndex root = view->rootIndex();
            for (int r = 0; r < view->model()->rowCount(root); ++r)
                out << view->model()->index(r, 0, root).data().toString();
            return out;
        };
        // The dialog lists the folder on a worker; the checks below read what it showed.
        if (!QTest::qWaitFor([&] { return names().contains("always"); }, 60000))
            qWarning("the picker never listed the folder");
        shown = names();
        dialog->reject();
    });
    form.OpenBtnClick();
    QVERIFY2(shown.contains("always"), qPrintable(shown.join(", ")));
    QCOMPARE(shown.contains(name), listed);
}

QTEST_MAIN(TProgDataTest)
#include "tst_ProgData.moc"
