// SPDX-License-Identifier: GPL-3.0-or-later
// Hand-over of files to a running instance, on the real executable.
// needs-display: runs the program under the test's X server.
#include "TestFiles.h"
#include "XcbAtoms.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <memory>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

class TDdeE2ETest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void handsOverToTheRunningInstance();
    void handsOverAnyName_data();
    void handsOverAnyName();
    void startsItselfWhenNoneRuns();
    void filesOpenedTogetherReachOneWindow();
    void handOverWhileAnotherProgramIsInFront();
    void clientCompletesStartupNotification();

private:
    std::unique_ptr<QProcess> start(const QStringList &args);
    QString captionOf(qint64 pid) const;
    bool waitForCaption(qint64 pid, const QString &caption, int ms = 60000) const;
    QString page(const QString &name, const QString &title);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_exe;
    QProcessEnvironment m_env;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

void TDdeE2ETest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // A copy of the program of its own: its settings file lives beside it.
    m_exe = m_dir->filePath("bin/pagelens");
    QDir().mkpath(m_dir->filePath("bin"));
    if (::link(PAGELENS_EXE, m_exe.toLocal8Bit().constData()) != 0)
        QVERIFY(QFile::copy(PAGELENS_EXE, m_exe));
    // A request channel of its own, so no other test's instance answers.
    const QString runtime = m_dir->filePath("runtime");
    QVERIFY(QDir().mkpath(runtime));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_env = QProcessEnvironment::systemEnvironment();
    m_env.insert("XDG_RUNTIME_DIR", runtime);
    m_env.insert("XDG_CONFIG_HOME", m_dir->filePath("config"));
    if (getuid() == 0)
        m_env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

void TDdeE2ETest::cleanup()
{
    for (auto &p : m_processes) {
        if (p->state() != QProcess::NotRunning) {
            p->terminate();
            if (!p->waitForFinished(60000))
                p->kill();
            p->waitForFinished(60000);
        }
    }
    m_processes.clear();
}

std::unique_ptr<QProcess> TDdeE2ETest::start(const QStringList &args)
{
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(m_env);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->setStandardOutputFile(QProcess::nullDevice());
    p->start(m_exe, args);
    p->waitForStarted();
    return p;
}

QString TDdeE2ETest::captionOf(qint64 pid) const
{
    QProcess xdo;
    xdo.start("sh", {"-c", QString("for w in $(xdotool search --pid %1 --name 'Pagelens' 2>/dev/null);"
                                   " do xdotool getwindowname $w; done")
                               .arg(pid)});
    xdo.waitForFinished(60000);
    // The main window's caption; hidden windows of the program carry others.
    QString bare;
    for (const QString &line : QString::fromUtf8(xdo.readAllStandardOutput()).split('\n')) {
        if (line.endsWith(" - Pagelens"))
            return line;
        if (line == "Pagelens")
            bare = line;
    }
    return bare;
}

bool TDdeE2ETest::waitForCaption(qint64 pid, const QString &caption, int ms) const
{
    if (QTest::qWaitFor([&] { return captionOf(pid) == caption; }, ms))
        return true;
    qWarning() << "caption" << captionOf(pid) << "expected" << caption;
    return false;
}

QString TDdeE2ETest::page(const QString &name, const QString &title)
{
    const QString path = m_dir->filePath("site/" + name);
    testfiles::writeFile(path,
                         QString("<html><head><title>%1</title></head><body>%1</body></html>").arg(title).toUtf8());
    return path;
}

void TDdeE2ETest::handsOverToTheRunningInstance()
{
    const QString a = page("a.htm", "Alpha"), b = page("other dir/b #1.htm", "Beta");
    m_processes.push_back(start({a}));
    const qint64 pid = m_processes.back()->processId();
    QVERIFY(waitForCaption(pid, "Alpha - Pagelens"));

    QElapsedTimer t;
    t.start();
    auto client = start({"--dde", b});
    QVERIFY(client->waitForFinished(60000));
    const qint64 took = t.elapsed();
    QCOMPARE(client->exitStatus(), QProcess::NormalExit);
    QCOMPARE(client->exitCode(), 0);
    qInfo("the client took %lld ms", took);
    QVERIFY(waitForCaption(pid, "Beta - Pagelens"));

    // A file that does not exist is acknowledged and changes nothing.
    auto missing = start({"--dde", m_dir->filePath("site/none.htm")});
    QVERIFY(missing->waitForFinished(60000));
    QCOMPARE(missing->exitCode(), 0);
    QTest::qWait(500); // UNAVOIDABLE: a document that must not open announces nothing
    QCOMPARE(captionOf(pid), QString("Beta - Pagelens"));
}

// Names the plain 'Open("FILE")' cannot carry reach the running window too,
// instead of starting a second one.
void TDdeE2ETest::handsOverAnyName_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("quote") << "x\"y.htm";
    QTest::newRow("quotes around") << "\"quoted\".htm";
    QTest::newRow("line feed") << "two\nlines.htm";
    QTest::newRow("quote, percent and hash") << "q\"%22 #1.htm";
}

void TDdeE2ETest::handsOverAnyName()
{
    QFETCH(QString, name);
    const QString a = page("a.htm", "Alpha"), b = page(name, "Beta");
    m_processes.push_back(start({a}));
    const qint64 pid = m_processes.back()->processId();
    QVERIFY(waitForCaption(pid, "Alpha - Pagelens"));
    auto client = start({"--dde", b});
    QVERIFY(client->waitForFinished(10000));
    QCOMPARE(client->exitCode(), 0);
    QVERIFY(waitForCaption(pid, "Beta - Pagelens"));
}

void TDdeE2ETest::startsItselfWhenNoneRuns()
{
    const QString c = page("c #2.htm", "Gamma"); // "#" belongs to the name here
    m_processes.push_back(start({"--dde", c}));
    QVERIFY(waitForCaption(m_processes.back()->processId(), "Gamma - Pagelens"));
    QCOMPARE(m_processes.back()->state(), QProcess::Running);
}

void TDdeE2ETest::filesOpenedTogetherReachOneWindow()
{
    const QStringList files{page("one/1.htm", "One"), page("two/2.htm", "Two"), page("three/3.htm", "Three")};
    for (const QString &f : files)
        m_processes.push_back(start({"--dde", f}));

    // Two clients hand their file over and exit 0; one process stays as the
    // window, and shows one of the files.
    auto exited = [this] {
        int n = 0;
        for (auto &p : m_processes)
            n += p->state() == QProcess::NotRunning;
        return n;
    };
    QVERIFY(QTest::qWaitFor([&] { return exited() == 2; }, 60000));
    QProcess *window = nullptr;
    for (auto &p : m_processes) {
        if (p->state() == QProcess::NotRunning)
            QCOMPARE(p->exitCode(), 0);
        else
            window = p.get();
    }
    QVERIFY(window);
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QString caption = captionOf(window->processId());
            return caption == "One - Pagelens" || caption == "Two - Pagelens" || caption == "Three - Pagelens";
        },
        60000));
    QCOMPARE(exited(), 2);
}

void TDdeE2ETest::handOverWhileAnotherProgramIsInFront()
{
    const QString a = page("a.htm", "Alpha"), d = page("d.htm", "Delta");
    m_processes.push_back(start({a}));
    const qint64 pid = m_processes.back()->processId();
    QVERIFY(waitForCaption(pid, "Alpha - Pagelens"));

    // Another program's window takes the keyboard focus.
    auto other = std::make_unique<QProcess>();
    other->start("xmessage", {"-title", "PagelensTestFront", "in front"});
    QVERIFY(other->waitForStarted());
    QProcess focus;
    focus.start("sh", {"-c", "for i in $(seq 50); do w=$(xdotool search --name '^PagelensTestFront$'"
                             " 2>/dev/null | head -1); [ -n \"$w\" ] && xdotool windowfocus --sync $w && exit 0;"
                             " sleep 0.1; done; exit 1"});
    QVERIFY(focus.waitForFinished(60000));
    QCOMPARE(focus.exitCode(), 0);

    auto client = start({"--dde", d});
    QVERIFY(client->waitForFinished(60000));
    QCOMPARE(client->exitCode(), 0);
    QVERIFY(waitForCaption(pid, "Delta - Pagelens"));
    other->kill();
    other->waitForFinished();
}

// The test holds a connection to the display: when the last client leaves,
// the X server resets and refuses the next program's connection for a moment.

// A launcher that started `pagelens --dde FILE` waits for the startup
// notification's "remove" message on the root window; the client that handed
// the file over sends it before it exits.
void TDdeE2ETest::clientCompletesStartupNotification()
{
    xcb_connection_t *x = xcb_connect(nullptr, nullptr);
    QVERIFY(x && !xcb_connection_has_error(x));
    auto closeX = qScopeGuard([x] { xcb_disconnect(x); });
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_generic_error_t *error =
        xcb_request_check(x, xcb_change_window_attributes_checked(x, root, XCB_CW_EVENT_MASK, &mask));
    QVERIFY(!error);
    const xcb_atom_t begin = internAtom(x, "_NET_STARTUP_INFO_BEGIN"), more = internAtom(x, "_NET_STARTUP_INFO");

    const QString a = page("a.htm", "Alpha"), b = page("b.htm", "Beta");
    m_processes.push_back(start({a}));
    const qint64 pid = m_processes.back()->processId();
    QVERIFY(waitForCaption(pid, "Alpha - Pagelens"));

    const QByteArray id = "pagelens-test-" + QByteArray::number(getpid()) + "_TIME0";
    const QProcessEnvironment plain = m_env;
    m_env.insert("DESKTOP_STARTUP_ID", QString::fromLatin1(id));
    auto client = start({"--dde", b});
    m_env = plain;
    QVERIFY(client->waitForFinished(60000));
    QCOMPARE(client->exitCode(), 0);
    QVERIFY(waitForCaption(pid, "Beta - Pagelens"));

    // The messages arrive in pieces of 20 bytes, the first one marked; wait
    // for events on the connection (a limit only a hang reaches).
    QByteArray message;
    bool whole = false;
    for (int rounds = 0; rounds < 600 && !whole; ++rounds) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(x)) {
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                auto *m = reinterpret_cast<xcb_client_message_event_t *>(event);
                if (m->format == 8 && (m->type == begin || m->type == more)) {
                    if (m->type == begin)
                        message.clear();
                    message += QByteArray(reinterpret_cast<const char *>(m->data.data8), 20);
                    whole = message.contains('\0') && message.startsWith("remove: ID=" + id);
                }
            }
            free(event);
        }
        if (!whole) {
            pollfd fd{xcb_get_file_descriptor(x), POLLIN, 0};
            ::poll(&fd, 1, 100);
        }
    }
    QVERIFY2(whole, message.constData());
    QCOMPARE(message.left(message.indexOf('\0')), "remove: ID=" + id);
}

QTEST_MAIN(TDdeE2ETest)
#include "tst_DdeE2E.moc"
