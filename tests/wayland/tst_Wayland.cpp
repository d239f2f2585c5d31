// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on a Wayland compositor (needs-display): weston's headless
// backend in a runtime folder of its own, the program on Qt's Wayland
// platform in this process. The toolbar docks there (a compositor lets no
// window grab the mouse or place itself) and stands beside no window of
// ours that could take the keyboard, no position is saved that the compositor did not report, a
// hand-over raises the window through the activation token it came with, and Escape in an
// open drop-down closes only it although the keyboard stays with the window below.
#include "app/BrowserPane.h"
#include "app/Main.h"
#include "filebrowser/qFL.h"
#include "framework/DockToolbar.h"
#include "framework/IniFile.h"
#include "framework/WindowPlacement.h"
#include "search/Search.h"
#include "web/Wb2.h"

#include "TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QWindow>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testfiles::readFile;
using testfiles::writeFile;

// A weston of the test's own: its runtime folder, its socket, its process.
class TWeston
{
public:
    bool start()
    {
        if (!m_runtime.isValid() || ::chmod(QFile::encodeName(m_runtime.path()).constData(), 0700) != 0)
            return false;
        const QByteArray runtime = QFile::encodeName(m_runtime.path());
        ::setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
        const QByteArray socketPath = runtime + '/' + Socket;
        // Watch before starting, so the socket's creation cannot be missed.
        const int watch = ::inotify_init1(IN_CLOEXEC);
        if (watch < 0 || ::inotify_add_watch(watch, runtime.constData(), IN_CREATE | IN_MOVED_TO) < 0)
            return false;
        const QByteArray log = runtime + "/weston.log";
        const QByteArray socketArg = QByteArray("--socket=") + Socket;
        const QByteArray logArg = "--log=" + log;
        const char *argv[] = {"weston",
                              "--backend=headless-backend.so",
                              socketArg.constData(),
                              "--width=1280",
                              "--height=1024",
                              "--idle-time=0",
                              logArg.constData(),
                              nullptr};
        const pid_t parent = ::getpid();
        m_pid = ::fork();
        if (m_pid == 0) {
            // The compositor ends with the test, even one that crashed.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent)
                ::_exit(1);
            ::execvp("weston", const_cast<char **>(argv));
            ::_exit(127);
        }
        if (m_pid < 0) {
            ::close(watch);
            return false;
        }
        // Wait for the socket file itself; a limit only a hang reaches.
        bool there = false;
        for (int rounds = 0; rounds < 600 && !there; ++rounds) {
            struct stat st;
            there = ::stat(socketPath.constData(), &st) == 0 && S_ISSOCK(st.st_mode);
            if (there || !running())
                break;
            pollfd fd{watch, POLLIN, 0};
            if (::poll(&fd, 1, 100) > 0) {
                char events[4096];
                (void)!::read(watch, events, sizeof events);
            }
        }
        ::close(watch);
        if (!there)
            std::fprintf(stderr, "weston did not start:\n%s\n", readFile(QString::fromLocal8Bit(log)).constData());
        ::setenv("WAYLAND_DISPLAY", Socket, 1);
        return there;
    }
    bool running() const { return m_pid > 0 && ::waitpid(m_pid, nullptr, WNOHANG) == 0; }
    QString log() const { return QString::fromLocal8Bit(readFile(m_runtime.filePath("weston.log"))); }
    ~TWeston()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

private:
    static constexpr const char *Socket = "pagelens-test-0";
    QTemporaryDir m_runtime;
    pid_t m_pid = -1;
};

QByteArray page(const QString &title)
{
    return QStringLiteral("<html><head><title>%1</title></head><body><p>%1</p></body></html>").arg(title).toUtf8();
}

} // namespace

class TWaylandTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void runsOnWayland();
    void toolbarDocksBesideNoOtherWindow();
    void noPositionSavedThatWasNotReported();
    void handOverUsesTheToken();
    void toolbarMenuDocksToEveryEdge();
    void escapeClosesOnlyTheDropDown_data();
    void escapeClosesOnlyTheDropDown();

private:
    bool create();
    QString ini() const { return m_dir->filePath("Pagelens.ini"); }
    QString doc(const QString &name) const { return m_dir->filePath("docs/" + name); }
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TMainForm> m_form;
};

void TWaylandTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(writeFile(doc("a.htm"), page("Page A")) && writeFile(doc("b.htm"), page("Page B")));
    // Placed as an X11 session left it: the toolbar floating, the window at 100,120.
    QVERIFY(writeFile(ini(), QStringLiteral("[Toolbar]\nRev=2\nVisible=1\nDockedTo=+\nFloatLeft=40\nFloatTop=50\n"
                                            "[TMainForm]\nFlags=0\nShowCmd=1\nNormPos=100,120,800,620\n"
                                            "[File]\nLastDir=%1\n")
                                 .arg(m_dir->filePath("docs"))
                                 .toUtf8()));
}

void TWaylandTest::cleanup()
{
    if (m_form)
        m_form->close();
    m_form.reset();
    m_dir.reset();
}

bool TWaylandTest::create()
{
    m_form = std::make_unique<TMainForm>(ini());
    m_form->show();
    return QTest::qWaitForWindowExposed(m_form.get(), 60000);
}

void TWaylandTest::runsOnWayland()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    QVERIFY(!DockToolbar::FloatingWorks());
    QVERIFY(!WindowPlacement::PositionsKnown());
}

void TWaylandTest::toolbarDocksBesideNoOtherWindow()
{
    QVERIFY(create());
    auto *toolbar = m_form->findChild<QToolBar *>("Toolbar");
    QVERIFY(toolbar);
    QVERIFY(!toolbar->isFloating());
    QVERIFY(!toolbar->isWindow());
    QVERIFY(!toolbar->isFloatable());
    QVERIFY(toolbar->isVisible());
    QCOMPARE(m_form->toolBarArea(toolbar), Qt::TopToolBarArea);
    // No window of ours stands beside the main window to take its keyboard
    // (the headless compositor has no keyboard to give: what can be shown is
    // that nothing else could take it).
    for (QWidget *top : QApplication::topLevelWidgets())
        QVERIFY2(!top->isVisible() || top == m_form.get(), qPrintable(top->objectName()));
    const QWindowList windows = QGuiApplication::topLevelWindows();
    QCOMPARE(std::count_if(windows.begin(), windows.end(), [](const QWindow *w) { return w->isVisible(); }), 1);
}

void TWaylandTest::noPositionSavedThatWasNotReported()
{
    QVERIFY(create());
    m_form->resize(640, 480);
    QTRY_COMPARE_WITH_TIMEOUT(m_form->size(), QSize(640, 480), 60000);
    m_form->close();
    m_form.reset();
    TIniFile saved(ini());
    // The floating place and the window's position stay as the last session
    // that knew them left them; the size is this session's.
    QCOMPARE(saved.ReadString("Toolbar", "DockedTo", QString()), QStringLiteral("+"));
    QCOMPARE(saved.ReadInteger("Toolbar", "FloatLeft", 0), 40);
    QCOMPARE(saved.ReadInteger("Toolbar", "FloatTop", 0), 50);
    QCOMPARE(saved.ReadString("TMainForm", "NormPos", QString()), QStringLiteral("100,120,740,600"));
}

void TWaylandTest::handOverUsesTheToken()
{
    QVERIFY(create());
    QSignalSpy done(m_form->browser(), &TBrowserPane::navigateCompleted);
    qunsetenv("XDG_ACTIVATION_TOKEN");
    m_form->HandleDdeCommand({QStringLiteral("Open(\"%1\")").arg(doc("b.htm"))}, "launcher-token-1");
    QVERIFY(done.wait(60000));
    QCOMPARE(m_form->CurrentAddress(), doc("b.htm"));
    // The token went to the platform's activation (or, where the compositor
    // has none, nowhere): it never stays behind for a later window.
    QVERIFY(qEnvironmentVariableIsEmpty("XDG_ACTIVATION_TOKEN"));
}

// The toolbar cannot be dragged here; its menu puts it on any edge, and the
// edge it is on is saved.
void TWaylandTest::toolbarMenuDocksToEveryEdge()
{
    QVERIFY(create());
    auto *toolbar = m_form->findChild<QToolBar *>("Toolbar");
    QVERIFY(toolbar && !toolbar->isMovable());
    QCOMPARE(toolbar->contextMenuPolicy(), Qt::CustomContextMenu);
    QMenu *menu = DockToolbar::PlaceMenu(m_form.get(), toolbar);
    QCOMPARE(menu->actions().size(), 4);
    const std::pair<const char *, Qt::ToolBarArea> edges[] = {{"BottomDockItem", Qt::BottomToolBarArea},
                                                              {"LeftDockItem", Qt::LeftToolBarArea},
                                                              {"RightDockItem", Qt::RightToolBarArea},
                                                              {"TopDockItem", Qt::TopToolBarArea},
                                                              {"LeftDockItem", Qt::LeftToolBarArea}};
    for (const auto &[name, area] : edges) {
        auto *item = menu->findChild<QAction *>(QString::fromLatin1(name));
        QVERIFY2(item, name);
        item->trigger();
        QCOMPARE(m_form->toolBarArea(toolbar), area);
        QVERIFY(!toolbar->isWindow());
        QTRY_VERIFY_WITH_TIMEOUT(toolbar->isVisible(), 60000);
    }
    m_form->close();
    m_form.reset();
    TIniFile saved(ini());
    QCOMPARE(saved.ReadString("Toolbar", "DockedTo", QString()), QStringLiteral("LeftDock"));
    QCOMPARE(saved.ReadInteger("Toolbar", "FloatLeft", 0), 40); // the last floating place known
}

void TWaylandTest::escapeClosesOnlyTheDropDown_data()
{
    QTest::addColumn<QString>("combo");
    QTest::addColumn<bool>("history"); // the completer's pop-up, not the list
    QTest::newRow("Find Files mask list") << "MaskCB" << false;
    QTest::newRow("Find Files folder list") << "PathCB" << false;
    QTest::newRow("Find Files text list") << "TextCB" << false;
    QTest::newRow("Find Files folder history") << "PathCB" << true;
    QTest::newRow("main window drive list") << "DriveComboBox" << false;
}

void TWaylandTest::escapeClosesOnlyTheDropDown()
{
    QFETCH(QString, combo);
    QFETCH(bool, history);
    QVERIFY(create());
    QWidget *window = m_form.get();
    if (combo == "DriveComboBox") {
        m_form->SetFilePanel(true);
        // The headless compositor activates nothing; Escape closes the main
        // window only while it is the active one.
        QApplication::setActiveWindow(m_form.get());
    } else {
        m_form->ShowFindFiles();
        auto *search = m_form->findChild<TSearchForm *>();
        QVERIFY(search && QTest::qWaitForWindowExposed(search, 60000));
        search->FindTextCheck->setChecked(true);
        search->FindTextCheckClick();
        window = search;
    }
    auto *box = window->findChild<QComboBox *>(combo);
    QVERIFY(box);
    QTRY_VERIFY_WITH_TIMEOUT(box->isVisible(), 60000);
    box->setFocus();
    if (combo != "DriveComboBox")
        box->addItems({"first", "second"});
    if (history) {
        box->completer()->setCompletionPrefix("f");
        box->completer()->complete();
    } else {
        box->showPopup();
    }
    QWidget *popup = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((popup = QApplication::activePopupWidget()) && popup->isVisible(), 60000);
    // A compositor sends the keys to the window below the pop-up.
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activePopupWidget(), 60000);
    QVERIFY(window->isVisible());
    QVERIFY(m_form->isVisible());
    // A second Escape, with no drop-down open, closes the window as before.
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 60000);
}

int main(int argc, char **argv)
{
    TWeston weston;
    if (!weston.start()) {
        std::fprintf(stderr, "FAIL!  : weston's headless backend could not be started\n");
        return 1;
    }
    ::setenv("QT_QPA_PLATFORM", "wayland", 1);
    // The headless compositor has no seat, and Qt 6.4's Wayland text input then
    // crashes when a text field's pop-up opens: the compose input context instead.
    ::setenv("QT_IM_MODULE", "compose", 1);
    TWb2::PrepareEngine();
    QApplication app(argc, argv);
    TWaylandTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_Wayland.moc"
