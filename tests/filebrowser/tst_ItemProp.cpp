// SPDX-License-Identifier: GPL-3.0-or-later
#include "filebrowser/ItemProp.h"

#include "TestFiles.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

// A file manager on a private session bus that records the calls it gets.
class TFakeFileManager : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList calls;
    bool failProperties = false;
public Q_SLOTS:
    void ShowItemProperties(const QStringList &uris, const QString &)
    {
        calls << "ShowItemProperties " + uris.join(',');
        if (failProperties)
            sendErrorReply(QDBusError::Failed, "no properties here");
    }
    void ShowItems(const QStringList &uris, const QString &) { calls << "ShowItems " + uris.join(','); }
    // Answers nothing; see repliesArrived().
    void Sync() {}
};

class TItemPropTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void ownDialogShowsTheFile();
    void linkSaysWhereItLeads_data();
    void linkSaysWhereItLeads();
    void withoutFileManagerOwnDialog();
    void fileManagerShowsProperties();
    void errorReplyFallsBackToOwnDialog();
    void openWithMenu();

private:
    TFilePropertiesDialog *openDialog() const;
    bool repliesArrived();
    bool registerFake();
    void unregisterFake();

    QProcess m_bus;
    QString m_address;
    std::optional<QTemporaryDir> m_dir;
    TFakeFileManager m_fake;
};

void TItemPropTest::initTestCase()
{
    // A bus of our own, so that no desktop's file manager is reached.
    m_bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    QVERIFY(m_bus.waitForStarted());
    QVERIFY(m_bus.waitForReadyRead(60000));
    m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
    QVERIFY(!m_address.isEmpty());
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    QVERIFY(QDBusConnection::sessionBus().isConnected());
}

void TItemPropTest::cleanupTestCase()
{
    QDBusConnection::disconnectFromBus("fake");
    m_bus.kill();
    m_bus.waitForFinished();
}

void TItemPropTest::init()
{
    m_dir.emplace();
    m_fake.calls.clear();
    m_fake.failProperties = false;
}

void TItemPropTest::cleanup()
{
    unregisterFake();
    for (QWidget *w : QApplication::topLevelWidgets())
        delete qobject_cast<TFilePropertiesDialog *>(w);
}

bool TItemPropTest::registerFake()
{
    QDBusConnection fake = QDBusConnection::connectToBus(m_address, "fake");
    return fake.isConnected()
           && fake.registerObject("/org/freedesktop/FileManager1", &m_fake, QDBusConnection::ExportAllSlots)
           && fake.registerService("org.freedesktop.FileManager1");
}

void TItemPropTest::unregisterFake()
{
    QDBusConnection fake = QDBusConnection::connectToBus(m_address, "fake");
    fake.unregisterService("org.freedesktop.FileManager1");
    fake.unregisterObject("/org/freedesktop/FileManager1");
}

TFilePropertiesDialog *TItemPropTest::openDialog() const
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<TFilePropertiesDialog *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// True once every answer the fake has sent has reached the program: the bus
// keeps one sender's messages in order, so a later call's answer comes after
// them, and their handlers have run when it has.
bool TItemPropTest::repliesArrived()
{
    QDBusPendingCallWatcher sync(QDBusConnection::sessionBus().asyncCall(QDBusMessage::createMethodCall(
        "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1", "Sync")));
    QSignalSpy done(&sync, &QDBusPendingCallWatcher::finished);
    return done.wait(60000) && !sync.isError();
}

void TItemPropTest::ownDialogShowsTheFile()
{
    const QString path = m_dir->filePath("page one.htm");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1234, 'x'));
    f.close();
    QVERIFY(::chmod(QFile::encodeName(path), 0640) == 0);
    TFilePropertiesDialog dialog(path);
    QCOMPARE(dialog.Field("Name"), QString("page one.htm"));
    QCOMPARE(dialog.Field("Folder"), m_dir->path());
    QCOMPARE(dialog.Field("Type"), QString("HTML document"));
    QVERIFY(dialog.Field("Size").contains(QLocale().toString(1234) + " bytes"));
    QCOMPARE(dialog.Field("Permissions"), QString("rw-r----- (0640)"));
    QVERIFY(dialog.Field("Owner").startsWith(QFileInfo(path).owner()));
    QVERIFY(!dialog.Field("Modified").isEmpty());
}

void TItemPropTest::linkSaysWhereItLeads_data()
{
    QTest::addColumn<QString>("target"); // as the link stores it
    QTest::addColumn<bool>("exists");
    QTest::newRow("to a file beside it") << "page.htm" << true;
    QTest::newRow("to a file elsewhere, by full path") << "<dir>/sub/page.htm" << true;
    QTest::newRow("to nothing") << "gone.htm" << false;
}

void TItemPropTest::linkSaysWhereItLeads()
{
    QFETCH(QString, target);
    QFETCH(bool, exists);
    target.replace("<dir>", m_dir->path());
    QVERIFY(QDir().mkpath(m_dir->filePath("sub")));
    for (const QString &file : {m_dir->filePath("page.htm"), m_dir->filePath("sub/page.htm")}) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1234, 'x'));
        f.close();
        QVERIFY(::chmod(QFile::encodeName(file), 0640) == 0);
    }
    const QString link = m_dir->filePath("link.htm");
    QVERIFY(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0);
    TFilePropertiesDialog dialog(link);
    QCOMPARE(dialog.Field("Name"), QString("link.htm"));
    QCOMPARE(dialog.Field("Type"), QString("Symbolic link"));
    QCOMPARE(dialog.Field("Link to"), exists ? target : target + " (missing)");
    // The link's own size is the length of what it stores, never the target's.
    QVERIFY2(dialog.Field("Size").contains(QLocale().toString(target.toUtf8().size()) + " bytes"),
             qPrintable(dialog.Field("Size")));
    QVERIFY(!dialog.Field("Modified").isEmpty());
    if (exists) {
        QCOMPARE(dialog.Field("Target type"), QString("HTML document"));
        QVERIFY(dialog.Field("Target size").contains(QLocale().toString(1234) + " bytes"));
        QCOMPARE(dialog.Field("Target permissions"), QString("rw-r----- (0640)"));
        QVERIFY(!dialog.Field("Target modified").isEmpty());
    } else {
        QCOMPARE(dialog.Field("Target size"), QString());
    }
}

void TItemPropTest::withoutFileManagerOwnDialog()
{
    const QString path = m_dir->filePath("a.htm");
    QFile(path).open(QIODevice::WriteOnly);
    QVERIFY(!FileManagerAvailable());
    QWidget owner;
    ShowShellProperties(path, &owner);
    QTRY_VERIFY(openDialog());
    QCOMPARE(openDialog()->Field("Name"), QString("a.htm"));
}

void TItemPropTest::fileManagerShowsProperties()
{
    QVERIFY(registerFake());
    QVERIFY(FileManagerAvailable());
    const QString path = m_dir->filePath("a b#1%.htm");
    QFile(path).open(QIODevice::WriteOnly);
    ShowShellProperties(path, nullptr);
    const QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    QVERIFY(uri.contains("a%20b%231%25.htm"));
    QTRY_COMPARE(m_fake.calls, QStringList{"ShowItemProperties " + uri});
    QVERIFY(repliesArrived()); // no dialog may follow the reply
    QVERIFY(!openDialog());
}

void TItemPropTest::errorReplyFallsBackToOwnDialog()
{
    QVERIFY(registerFake());
    m_fake.failProperties = true;
    const QString path = m_dir->filePath("a.htm");
    QFile(path).open(QIODevice::WriteOnly);
    ShowShellProperties(path, nullptr);
    QTRY_VERIFY(openDialog());
    QCOMPARE(m_fake.calls.size(), 1);
}

void TItemPropTest::openWithMenu()
{
    const QByteArray oldData = qgetenv("XDG_DATA_HOME"), oldDirs = qgetenv("XDG_DATA_DIRS"),
                     oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir->filePath("share")));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(m_dir->filePath("none")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath("config")));
    QVERIFY(QDir().mkpath(m_dir->filePath("share/applications")) && QDir().mkpath(m_dir->filePath("config")));
    const auto write = [this](const QString &rel, const QByteArray &text) {
        return testfiles::writeFile(m_dir->filePath(rel), text);
    };
    QVERIFY(write("share/applications/aa.desktop",
                  "[Desktop Entry]\nType=Application\nName=A & Co\nExec=aa %f\nMimeType=text/html;\n"));
    QVERIFY(write("share/applications/zz.desktop",
                  "[Desktop Entry]\nType=Application\nName=Zed\nExec=zz %f\nMimeType=text/html;\n"));
    QVERIFY(write("share/applications/ed.desktop",
                  "[Desktop Entry]\nType=Application\nName=Editor\nExec=ed %f\nMimeType=text/plain;\n"));
    QVERIFY(write("config/mimeapps.list", "[Default Applications]\ntext/html=zz.desktop\n"));
    const QString path = m_dir->filePath("x.htm");
    QFile(path).open(QIODevice::WriteOnly);

    QMenu menu;
    FillOpenWithMenu(&menu, path);
    qputenv("XDG_DATA_HOME", oldData);
    qputenv("XDG_DATA_DIRS", oldDirs);
    qputenv("XDG_CONFIG_HOME", oldConfig);
    QStringList captions;
    for (QAction *a : menu.actions())
        captions << (a->isSeparator() ? "-" : a->text());
    QCOMPARE(captions, (QStringList{"Zed", "A && Co", "Editor", "-", "Show in file manager"}));

    QVERIFY(registerFake());
    menu.actions().last()->trigger();
    QTRY_COMPARE(m_fake.calls, QStringList{"ShowItems " + QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)});
}

QTEST_MAIN(TItemPropTest)
#include "tst_ItemProp.moc"
