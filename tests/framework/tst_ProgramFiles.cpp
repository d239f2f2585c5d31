// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/ProgramFiles.h"

#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using testfiles::writeFile;

class TProgramFilesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { QVERIFY(m_dir.emplace().isValid()); }
    void judgedByWhatTheFileIs_data();
    void judgedByWhatTheFileIs();

private:
    std::optional<QTemporaryDir> m_dir;
};

void TProgramFilesTest::judgedByWhatTheFileIs_data()
{
    QTest::addColumn<QString>("name");     // the name the link or file has
    QTest::addColumn<QByteArray>("bytes"); // the contents
    QTest::addColumn<bool>("executable");  // its mode has an executable bit
    QTest::addColumn<QString>("linkTo");   // a symbolic link to this name, of these bytes, when set
    QTest::addColumn<bool>("program");
    const QByteArray zip = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
    QTest::newRow("archive") << "a.zip" << zip << false << "" << false;
    QTest::newRow("text") << "notes.txt" << QByteArray("plain words\n") << false << "" << false;
    QTest::newRow("PDF") << "doc.pdf" << QByteArray("%PDF-1.4\n") << false << "" << false;
    QTest::newRow("shell script by name") << "run.sh" << QByteArray("echo hi\n") << false << "" << true;
    QTest::newRow("script by its first line, any name")
        << "notes.txt" << QByteArray("#!/bin/sh\necho hi\n") << false << "" << true;
    QTest::newRow("executable bit, any name") << "readme" << QByteArray("hello\n") << true << "" << true;
    QTest::newRow("binary by its signature") << "picture.png"
                                             << QByteArray("\x7f"
                                                           "ELF\x02\x01\x01")
                                             << false << "" << true;
    QTest::newRow("desktop entry by name") << "x.desktop" << QByteArray("") << false << "" << true;
    QTest::newRow("desktop entry by contents")
        << "x.txt" << QByteArray("[Desktop Entry]\nType=Application\nExec=sh\n") << false << "" << true;
    QTest::newRow("Windows program") << "setup.exe" << QByteArray("MZ\x90") << false << "" << true;
    QTest::newRow("Java archive") << "tool.jar" << zip << false << "" << true;
    QTest::newRow("Python script") << "tool.py" << QByteArray("print(1)\n") << false << "" << true;
    QTest::newRow("link named as text to a script") << "x.txt" << QByteArray("echo hi\n") << false << "real.sh" << true;
    QTest::newRow("link named as a script to text") << "x.sh" << QByteArray("words\n") << false << "real.txt" << true;
    QTest::newRow("link to an executable file") << "x.pdf" << QByteArray("%PDF-1.4\n") << true << "real.pdf" << true;
    QTest::newRow("link to a plain archive") << "x.zip" << zip << false << "real.zip" << false;
}

void TProgramFilesTest::judgedByWhatTheFileIs()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, executable);
    QFETCH(QString, linkTo);
    QFETCH(bool, program);
    const QString file = m_dir->filePath(linkTo.isEmpty() ? name : linkTo);
    QVERIFY(writeFile(file, bytes));
    QVERIFY(::chmod(QFile::encodeName(file).constData(), executable ? 0755 : 0644) == 0);
    const QString path = m_dir->filePath(name);
    if (!linkTo.isEmpty())
        QVERIFY(QFile::link(file, path));
    QCOMPARE(IsProgramFile(path), program);
}

QTEST_GUILESS_MAIN(TProgramFilesTest)
#include "tst_ProgramFiles.moc"
