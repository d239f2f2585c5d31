// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Common.h"
#include "framework/IniFile.h"
#include "framework/NativeNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Helper mode: the test binary started by RunCommandLine writes the arguments
// it got, one per line, to the file named first.
static int dumpArguments(int argc, char **argv)
{
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    for (int i = 3; i < argc; ++i)
        out.write(QByteArray(argv[i]) + '\n');
    return 0;
}

class TCommonTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void addresses_data();
    void addresses();
    void longPathNameKeepsPath();
    void documentOnDisk_data();
    void documentOnDisk();
    void localAddress_data();
    void localAddress();
    void fileUrlKeepsForeignBytes();
    void typedLocation_data();
    void typedLocation();
    void splitCommandLine_data();
    void splitCommandLine();
    void runCommandLineStartsProgramWithOneArgument();
    void runCommandLineReportsFailure();
    void settingsPathBesideWritableProgram();
    void settingsPathFallsBackToUserFolder();
    void settingsFileCopiedOnce();
    void settingsPathNeverInSystemFolder_data();
    void settingsPathNeverInSystemFolder();
    void settingsPathSkipsSpecialFiles_data();
    void settingsPathSkipsSpecialFiles();
    void existingEntries();
};

// One table: the Windows-form example and its translation to this system.
void TCommonTest::addresses_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("winInput");
    QTest::addColumn<QString>("winExpected");
    QTest::addColumn<QString>("unixInput");
    QTest::addColumn<QString>("unixExpected");

    QTest::newRow("to path, three slashes") << "AddressToPath"
                                            << "file:///C:/Web/a.htm"
                                            << "C:\\Web\\a.htm"
                                            << "file:///web/a.htm"
                                            << "/web/a.htm";
    QTest::newRow("to path, two slashes") << "AddressToPath"
                                          << "file://C:\\Web\\a.htm"
                                          << "C:\\Web\\a.htm"
                                          << "file:///home/a"
                                          << "/home/a";
    QTest::newRow("to path, other kind") << "AddressToPath"
                                         << "news:a/b"
                                         << "news:a\\b"
                                         << "news:a/b"
                                         << "news:a/b";
    QTest::newRow("to path, empty") << "AddressToPath"
                                    << ""
                                    << ""
                                    << ""
                                    << "";
    QTest::newRow("to path, prefix only") << "AddressToPath"
                                          << "file:///"
                                          << ""
                                          << "file:///"
                                          << "/";
    QTest::newRow("to path, upper-case prefix") << "AddressToPath"
                                                << "File:///C:/a.htm"
                                                << "File:\\\\\\C:\\a.htm"
                                                << "File:///a.htm"
                                                << "File:///a.htm";
    QTest::newRow("to path, odd characters kept") << "AddressToPath"
                                                  << "file:///C:/W b/%41?x.htm"
                                                  << "C:\\W b\\%41?x.htm"
                                                  << "file:///w b/%41?\\ü.htm"
                                                  << "/w b/%41?\\ü.htm";

    QTest::newRow("file, anchor") << "AddressFile"
                                  << "C:\\Web\\a.htm#top"
                                  << "C:\\Web\\a.htm"
                                  << "/web/a.htm#top"
                                  << "/web/a.htm";
    QTest::newRow("anchor") << "AddressAnchor"
                            << "C:\\Web\\a.htm#top"
                            << "top"
                            << "/web/a.htm#top"
                            << "top";
    QTest::newRow("file, two anchors") << "AddressFile"
                                       << "a.htm#x#y"
                                       << "a.htm"
                                       << "a.htm#x#y"
                                       << "a.htm";
    QTest::newRow("anchor, two anchors") << "AddressAnchor"
                                         << "a.htm#x#y"
                                         << "x"
                                         << "a.htm#x#y"
                                         << "x";
    QTest::newRow("anchor, run of #") << "AddressAnchor"
                                      << "a.htm##x"
                                      << "x"
                                      << "a.htm##x"
                                      << "x";
    QTest::newRow("file, no #") << "AddressFile"
                                << "C:\\a.htm"
                                << "C:\\a.htm"
                                << "/a.htm"
                                << "/a.htm";
    QTest::newRow("anchor, no #") << "AddressAnchor"
                                  << "C:\\a.htm"
                                  << ""
                                  << "/a.htm"
                                  << "";
    QTest::newRow("file, leading #") << "AddressFile"
                                     << "#top"
                                     << "top"
                                     << "#top"
                                     << "top";
    QTest::newRow("anchor, leading #") << "AddressAnchor"
                                       << "#top"
                                       << ""
                                       << "#top"
                                       << "";

    QTest::newRow("backslash, drive") << "AddBackslash"
                                      << "C:"
                                      << "C:\\"
                                      << "web"
                                      << "web/";
    QTest::newRow("backslash, root") << "AddBackslash"
                                     << "C:\\"
                                     << "C:\\"
                                     << "/"
                                     << "/";
    QTest::newRow("backslash, folder") << "AddBackslash"
                                       << "C:\\Web"
                                       << "C:\\Web\\"
                                       << "/web"
                                       << "/web/";
    QTest::newRow("backslash, empty") << "AddBackslash"
                                      << ""
                                      << ""
                                      << ""
                                      << "";

    QTest::newRow("folder, root file") << "FolderOf"
                                       << "C:\\index.htm"
                                       << "C:\\"
                                       << "/index.htm"
                                       << "/";
    QTest::newRow("folder, file") << "FolderOf"
                                  << "C:\\Web\\x.htm"
                                  << "C:\\Web"
                                  << "/web/x.htm"
                                  << "/web";
    QTest::newRow("folder, drive-relative") << "FolderOf"
                                            << "C:x.htm"
                                            << "C:"
                                            << "x.htm"
                                            << "";
    QTest::newRow("folder, trailing separator") << "FolderOf"
                                                << "C:\\Web\\"
                                                << "C:\\Web"
                                                << "/web/"
                                                << "/web";
    QTest::newRow("folder, colon is a name character") << "FolderOf"
                                                       << "C:\\a:b\\x.htm"
                                                       << "C:\\a:b"
                                                       << "/a:b/x.htm"
                                                       << "/a:b";
    QTest::newRow("folder, anchor dropped") << "FolderOf"
                                            << "C:\\Web\\a.htm#top"
                                            << "C:\\Web"
                                            << "/web/a.htm#top"
                                            << "/web";
    QTest::newRow("folder, anchor only") << "FolderOf"
                                         << "C:\\Web\\#top"
                                         << "C:\\Web"
                                         << "/web/#top"
                                         << "/web";
    QTest::newRow("folder, double separator") << "FolderOf"
                                              << "C:\\\\x"
                                              << "C:\\\\"
                                              << "//x"
                                              << "//";

    QTest::newRow("name, folder") << "FileNameOf"
                                  << "C:\\Web\\"
                                  << ""
                                  << "/web/"
                                  << "";
    QTest::newRow("name, file") << "FileNameOf"
                                << "C:\\Web\\a.htm"
                                << "a.htm"
                                << "/web/a.htm"
                                << "a.htm";
    QTest::newRow("name, after drive") << "FileNameOf"
                                       << "C:a.htm"
                                       << "a.htm"
                                       << "a:b.htm"
                                       << "a:b.htm";
    QTest::newRow("name, anchor dropped") << "FileNameOf"
                                          << "C:\\Web\\a.htm#top"
                                          << "a.htm"
                                          << "/web/a.htm#top"
                                          << "a.htm";
    QTest::newRow("name, backslash is a name character") << "FileNameOf"
                                                         << "C:\\a\\b.htm"
                                                         << "b.htm"
                                                         << "/web/a\\b.htm"
                                                         << "a\\b.htm";

    QTest::newRow("document, plain") << "DocumentOf"
                                     << "C:\\Web\\a.htm"
                                     << "C:\\Web\\a.htm"
                                     << "/web/a.htm"
                                     << "/web/a.htm";
    QTest::newRow("document, anchor dropped") << "DocumentOf"
                                              << "C:\\Web\\a.htm#top"
                                              << "C:\\Web\\a.htm"
                                              << "/web/a.htm#top"
                                              << "/web/a.htm";
    QTest::newRow("document, # in a folder name") << "DocumentOf"
                                                  << "C:\\W#b\\a.htm"
                                                  << "C:\\W#b\\a.htm"
                                                  << "/w#b/a.htm"
                                                  << "/w#b/a.htm";
    QTest::newRow("document, browser address") << "DocumentOf"
                                               << "file:///C:/Web/a.htm"
                                               << "file:///C:/Web/a.htm"
                                               << "file:///web/a.htm"
                                               << "file:///web/a.htm";
}

static QString apply(const QString &function, const QString &input, const TPathStyle &style)
{
    if (function == "AddressToPath")
        return AddressToPath(input, style);
    if (function == "AddressFile")
        return AddressFile(input);
    if (function == "AddressAnchor")
        return AddressAnchor(input);
    if (function == "AddBackslash")
        return AddBackslash(input, style);
    if (function == "FolderOf")
        return FolderOf(input, style);
    if (function == "FileNameOf")
        return FileNameOf(input, style);
    if (function == "DocumentOf")
        return DocumentOf(input, style);
    return QStringLiteral("<unknown function>");
}

void TCommonTest::addresses()
{
    QFETCH(QString, function);
    QFETCH(QString, winInput);
    QFETCH(QString, winExpected);
    QFETCH(QString, unixInput);
    QFETCH(QString, unixExpected);
    QCOMPARE(apply(function, winInput, TPathStyle::Windows()), winExpected);
    QCOMPARE(apply(function, unixInput, TPathStyle::Unix()), unixExpected);
    QCOMPARE(apply(function, unixInput, TPathStyle::Native()), unixExpected);
}

void TCommonTest::longPathNameKeepsPath()
{
    QCOMPARE(LongPathName("/web/INDEX~1.HTM"), QString("/web/INDEX~1.HTM"));
    QCOMPARE(LongPathName("index.htm"), QString("index.htm"));
}

// Names as they are on disk: "#" may belong to the name, and "%" escapes and
// blanks are plain characters of it.
void TCommonTest::documentOnDisk_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("address");  // relative to the fixture folder
    QTest::addColumn<QString>("document"); // empty: names no existing file
    QTest::addColumn<QString>("anchor");

    QTest::newRow("# in the name") << QStringList{"h#1.htm"} << "h#1.htm"
                                   << "h#1.htm"
                                   << "";
    QTest::newRow("# in the name, anchor") << QStringList{"h#1.htm"} << "h#1.htm#end"
                                           << "h#1.htm"
                                           << "end";
    QTest::newRow("longest name wins") << QStringList{"a", "a#b.htm"} << "a#b.htm"
                                       << "a#b.htm"
                                       << "";
    QTest::newRow("plain name, anchor") << QStringList{"a.htm"} << "a.htm#top"
                                        << "a.htm"
                                        << "top";
    QTest::newRow("two anchors") << QStringList{"a.htm"} << "a.htm#x#y"
                                 << "a.htm"
                                 << "x";
    QTest::newRow("run of # in the name") << QStringList{"a##b.htm"} << "a##b.htm##c"
                                          << "a##b.htm"
                                          << "c";
    QTest::newRow("# in a folder") << QStringList{"w#b/a.htm"} << "w#b/a.htm#top"
                                   << "w#b/a.htm"
                                   << "top";
    QTest::newRow("%41 stays") << QStringList{"p%41q.htm"} << "p%41q.htm"
                               << "p%41q.htm"
                               << "";
    QTest::newRow("%20 stays") << QStringList{"b%20c.htm"} << "b%20c.htm#x"
                               << "b%20c.htm"
                               << "x";
    QTest::newRow("%23 is no anchor") << QStringList{"a=b%23c.htm"} << "a=b%23c.htm"
                                      << "a=b%23c.htm"
                                      << "";
    QTest::newRow("blanks") << QStringList{" two  blanks .htm"} << " two  blanks .htm#a b"
                            << " two  blanks .htm"
                            << "a b";
    QTest::newRow("missing file") << QStringList{} << "gone#x.htm"
                                  << ""
                                  << "";
    QTest::newRow("a folder is no document") << QStringList{"d#x/a.htm"} << "d#x"
                                             << ""
                                             << "";
}

void TCommonTest::documentOnDisk()
{
    QFETCH(QStringList, files);
    QFETCH(QString, address);
    QFETCH(QString, document);
    QFETCH(QString, anchor);
    QTemporaryDir dir;
    for (const QString &name : std::as_const(files)) {
        QVERIFY(QDir(dir.path()).mkpath(QFileInfo(dir.filePath(name)).path()));
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QString full = dir.filePath(address);
    QString path, gotAnchor;
    QCOMPARE(SplitDocumentAddress(full, &path, &gotAnchor), !document.isEmpty());
    if (document.isEmpty())
        return;
    QCOMPARE(path, dir.filePath(document));
    QCOMPARE(gotAnchor, anchor);
    // Synchronisation and the document watch take the same file from the address.
    QCOMPARE(DocumentOf(full), dir.filePath(document));
    QCOMPARE(FolderOf(full), QFileInfo(dir.filePath(document)).path());
    QCOMPARE(FileNameOf(full), QFileInfo(dir.filePath(document)).fileName());
}

void TCommonTest::localAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("expected");
    QTest::newRow("relative") << "sub/a.htm"
                              << "/f"
                              << "/f/sub/a.htm";
    QTest::newRow("relative, anchor") << "sub/a.htm#x"
                                      << "/f"
                                      << "/f/sub/a.htm#x";
    QTest::newRow("relative, dot segments") << "../a.htm"
                                            << "/f/g"
                                            << "/f/a.htm";
    QTest::newRow("absolute kept") << "/w/a b.htm#x"
                                   << "/f"
                                   << "/w/a b.htm#x";
    QTest::newRow("file URL decoded") << "file:///w/b%20c.htm#x%20y"
                                      << "/f"
                                      << "/w/b c.htm#x y";
    QTest::newRow("file URL, escaped %") << "file:///w/p%2541q.htm"
                                         << "/f"
                                         << "/w/p%41q.htm";
    QTest::newRow("file URL, escaped #") << "file:///w/h%231.htm#end"
                                         << "/f"
                                         << "/w/h#1.htm#end";
    QTest::newRow("file URL, host localhost") << "file://localhost/w/a%20b.htm#x"
                                              << "/f"
                                              << "/w/a b.htm#x";
    QTest::newRow("file URL, host LOCALHOST") << "file://LOCALHOST/w/a.htm"
                                              << "/f"
                                              << "/w/a.htm";
    QTest::newRow("file URL, quote") << "file:///w/x%22y.htm"
                                     << "/f"
                                     << "/w/x\"y.htm";
    QTest::newRow("file URL, upper case") << "FILE:///w/a.htm"
                                          << "/f"
                                          << "/w/a.htm";
    QTest::newRow("percent in a path stays") << "b%20c.htm"
                                             << "/f"
                                             << "/f/b%20c.htm";
    QTest::newRow("anchor only") << "#x"
                                 << "/f"
                                 << "#x";
    QTest::newRow("empty") << ""
                           << "/f"
                           << "";
}

void TCommonTest::localAddress()
{
    QFETCH(QString, text);
    QFETCH(QString, folder);
    QFETCH(QString, expected);
    QCOMPARE(LocalAddress(text, folder), expected);
}

// A file URL names the file's bytes, also those that are no UTF-8.
void TCommonTest::fileUrlKeepsForeignBytes()
{
    const QString name = NameFromNative(QByteArray("/w/caf\xe9.htm"));
    QCOMPARE(PathToFileUrl(name), QStringLiteral("file:///w/caf%E9.htm"));
    QCOMPARE(LocalAddress(QStringLiteral("file:///w/caf%E9.htm"), "/f"), name);
    QString address;
    QVERIFY(!FileUrlToAddress(QStringLiteral("file://server/w/a.htm"), &address));
    QVERIFY(!FileUrlToAddress(QStringLiteral("/w/a.htm"), &address));
}

void TCommonTest::typedLocation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // "HOME" stands for the home folder
    QTest::newRow("home folder") << "~"
                                 << "HOME";
    QTest::newRow("in the home folder") << "~/x.htm"
                                        << "HOME/x.htm";
    QTest::newRow("with an anchor") << "~/d/x.htm#top"
                                    << "HOME/d/x.htm#top";
    QTest::newRow("another user's stays a name") << "~bob/x.htm"
                                                 << "/f/~bob/x.htm";
    QTest::newRow("tilde inside a name") << "a~/x.htm"
                                         << "/f/a~/x.htm";
    QTest::newRow("absolute") << "/w/~/x.htm"
                              << "/w/~/x.htm";
}

void TCommonTest::typedLocation()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    expected.replace(QLatin1String("HOME"), QDir::homePath());
    QCOMPARE(TypedLocalAddress(text, "/f"), expected);
}

void TCommonTest::splitCommandLine_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("quoted program") << "\"C:\\Mail\\mail.exe\" /compose %1"
                                    << "mailto:x"
                                    << "C:\\Mail\\mail.exe" << QStringList{"/compose", "mailto:x"};
    QTest::newRow("plain program") << "mail.exe -m %1"
                                   << "mailto:x"
                                   << "mail.exe" << QStringList{"-m", "mailto:x"};
    QTest::newRow("empty") << ""
                           << "mailto:x"
                           << "" << QStringList{};
    QTest::newRow("blanks only") << "  \t  "
                                 << "mailto:x"
                                 << "" << QStringList{};
    QTest::newRow("quoted program among parameters") << "\"/opt/a b/m\" \"/opt/a b/m\" %1"
                                                     << "x"
                                                     << "/opt/a b/m" << QStringList{"x"};
    QTest::newRow("argument cannot close quotes") << "mail \"%1\""
                                                  << "x\" --evil \"y"
                                                  << "mail" << QStringList{"x\" --evil \"y"};
    QTest::newRow("argument with blanks stays one") << "mail -m %1"
                                                    << "a b  c"
                                                    << "mail" << QStringList{"-m", "a b  c"};
    QTest::newRow("argument never becomes the program") << "%1 -x"
                                                        << "/bin/evil"
                                                        << "%1" << QStringList{"-x"};
    QTest::newRow("inserted text not searched again") << "m %1%1"
                                                      << "%1"
                                                      << "m" << QStringList{"%1%1"};
    QTest::newRow("empty argument unquoted vanishes") << "m -a %1"
                                                      << ""
                                                      << "m" << QStringList{"-a"};
    QTest::newRow("empty argument quoted stays") << "m -a \"%1\""
                                                 << ""
                                                 << "m" << QStringList{"-a", ""};
    QTest::newRow("argument inside a word") << "m --to=%1"
                                            << "a b"
                                            << "m" << QStringList{"--to=a b"};
    QTest::newRow("no closing quote") << "\"/usr/bin/m -x"
                                      << "a"
                                      << "/usr/bin/m -x" << QStringList{};
    QTest::newRow("surrounding blanks") << "  m   %1  "
                                        << "a"
                                        << "m" << QStringList{"a"};
}

void TCommonTest::splitCommandLine()
{
    QFETCH(QString, commandLine);
    QFETCH(QString, argument);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    const TCommandLine cmd = SplitCommandLine(commandLine, argument);
    QCOMPARE(cmd.program, program);
    QCOMPARE(cmd.arguments, arguments);
}

void TCommonTest::runCommandLineStartsProgramWithOneArgument()
{
    QTemporaryDir dir;
    const QString out = dir.filePath("args.txt");
    const QString line =
        QStringLiteral("\"%1\" --dump-args \"%2\" %3").arg(QCoreApplication::applicationFilePath(), out, "%1");
    const QString hostile = QStringLiteral("mailto:a@b\" ; touch %1 \"x").arg(dir.filePath("evil"));
    QVERIFY(RunCommandLine(line, hostile));
    QTRY_VERIFY(QFile::exists(out) && QFileInfo(out).size() > 0);
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), hostile.toUtf8() + '\n');
    QVERIFY(!QFile::exists(dir.filePath("evil")));
}

void TCommonTest::runCommandLineReportsFailure()
{
    QTemporaryDir dir;
    QVERIFY(!RunCommandLine("", "x"));
    QVERIFY(!RunCommandLine("   ", "x"));
    QVERIFY(!RunCommandLine("\"" + dir.filePath("no-such-program") + "\" %1", "x"));
}

void TCommonTest::settingsPathBesideWritableProgram()
{
    QTemporaryDir program, user;
    QCOMPARE(SettingsPathFor(program.path(), user.path()), program.filePath("Pagelens.ini"));
    QCOMPARE(SettingsPathFor(program.path() + "/", user.path()), program.filePath("Pagelens.ini"));
}

void TCommonTest::settingsPathFallsBackToUserFolder()
{
    QTemporaryDir dir, user;
    // A folder under a regular file cannot be written, even by root.
    QFile blocker(dir.filePath("file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QCOMPARE(SettingsPathFor(dir.filePath("file/bin"), user.path()), user.filePath("Pagelens/Pagelens.ini"));

    // A Pagelens.ini that cannot be written (here: a folder) sends it there too.
    QVERIFY(QDir(dir.path()).mkpath("bin/Pagelens.ini"));
    QCOMPARE(SettingsPathFor(dir.filePath("bin"), user.path()), user.filePath("Pagelens/Pagelens.ini"));
    QVERIFY(!QFileInfo::exists(user.filePath("Pagelens/Pagelens.ini")));
}

void TCommonTest::settingsFileCopiedOnce()
{
    QTemporaryDir program, user;
    QFile shipped(program.filePath("Pagelens.ini"));
    QVERIFY(shipped.open(QIODevice::WriteOnly));
    shipped.write("[File]\nMask=*.htm\n");
    shipped.close();

    const QString own = user.filePath("Pagelens/Pagelens.ini");
    QCOMPARE(SettingsPathFor(program.path(), user.path(), false), own);
    QFile copy(own);
    QVERIFY(copy.open(QIODevice::ReadWrite));
    QCOMPARE(copy.readAll(), QByteArray("[File]\nMask=*.htm\n"));
    copy.resize(0);
    copy.write("[File]\nMask=*.gif\n");
    copy.close();

    QCOMPARE(SettingsPathFor(program.path(), user.path(), false), own);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("[File]\nMask=*.gif\n")); // the user's own stays
}

void TCommonTest::settingsPathNeverInSystemFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("/usr/bin") << "/usr/bin";
    QTest::newRow("/usr/local/bin") << "/usr/local/bin/";
    QTest::newRow("/opt") << "/opt/pagelens/bin";
    QTest::newRow("install prefix") << QStringLiteral(PAGELENS_INSTALL_PREFIX "/bin");
}

void TCommonTest::settingsPathNeverInSystemFolder()
{
    // Whoever runs it (these tests run as root on CI, where /usr/bin is
    // writable), an installed copy writes to the user's folder only.
    QFETCH(QString, folder);
    QTemporaryDir user;
    const bool existed = QFileInfo::exists(QDir(folder).filePath("Pagelens.ini"));
    QVERIFY(IsSystemFolder(folder));
    QCOMPARE(SettingsPathFor(folder, user.path()), user.filePath("Pagelens/Pagelens.ini"));
    QCOMPARE(QFileInfo::exists(QDir(folder).filePath("Pagelens.ini")), existed);

    QTemporaryDir portable;
    QVERIFY(!IsSystemFolder(portable.path()));
    QVERIFY(!IsSystemFolder("/usrlocal/bin"));
}

void TCommonTest::settingsPathSkipsSpecialFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("FIFO") << "fifo";
    QTest::newRow("link to /dev/zero") << "zero";
}

void TCommonTest::settingsPathSkipsSpecialFiles()
{
    // Opening either for writing would block or read without end: the
    // program keeps its settings in the user's folder and leaves them be.
    QFETCH(QString, kind);
    QTemporaryDir program, user;
    const QString beside = program.filePath("Pagelens.ini");
    if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(beside).constData(), 0600), 0);
    else
        QVERIFY(QFile::link("/dev/zero", beside));
    QCOMPARE(SettingsPathFor(program.path(), user.path()), user.filePath("Pagelens/Pagelens.ini"));
    QVERIFY(!QFileInfo::exists(user.filePath("Pagelens/Pagelens.ini")));
}

void TCommonTest::existingEntries()
{
    QTemporaryDir dir;
    QFile file(dir.filePath("a.htm"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    QVERIFY(QFile::link(dir.filePath("a.htm"), dir.filePath("link.htm")));
    QVERIFY(QFile::link(dir.filePath("sub"), dir.filePath("linkdir")));
    QVERIFY(QFile::link(dir.filePath("gone"), dir.filePath("dangling")));
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0600), 0);

    QVERIFY(IsExistingFile(dir.filePath("a.htm")));
    QVERIFY(IsExistingFile(dir.filePath("link.htm")));
    QVERIFY(!IsExistingFile(dir.filePath("sub")));
    QVERIFY(!IsExistingFile(dir.filePath("dangling")));
    QVERIFY(!IsExistingFile(dir.filePath("fifo")));
    QVERIFY(!IsExistingFile(dir.filePath("a.htm#top")));
    QVERIFY(!IsExistingFile(""));
    QVERIFY(IsExistingFolder(dir.filePath("sub")));
    QVERIFY(IsExistingFolder(dir.filePath("linkdir")));
    QVERIFY(!IsExistingFolder(dir.filePath("a.htm")));
    QVERIFY(!IsExistingFolder(dir.filePath("fifo")));
    QVERIFY(!IsExistingFolder(""));
}

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--dump-args") == 0)
        return dumpArguments(argc, argv);
    QCoreApplication app(argc, argv);
    TCommonTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_Common.moc"
