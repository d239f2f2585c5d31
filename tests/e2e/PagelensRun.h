// SPDX-License-Identifier: GPL-3.0-or-later
// PagelensRun.h: the real executable started from a copy of its own, so that
// its settings file (beside the program) belongs to the test; driven through
// X with xdotool. Tests that use it need a display (needs-display).
#pragma once

#include "TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include <functional>
#include <memory>

#include <unistd.h>

namespace e2e {

// Runs a helper program to its end and returns its standard output, trimmed.
inline QString run(const QString &program, const QStringList &args, int timeoutMs = 60000, int *exitCode = nullptr)
{
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    p.start();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
    }
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

inline QString xdo(const QStringList &args)
{
    return run(QStringLiteral("xdotool"), args);
}

using testfiles::readFile;
using testfiles::writeFile;

// A page whose whole window is one link: a click anywhere in the viewer follows it.
inline QByteArray linkPage(const QString &title, const QString &href)
{
    return QStringLiteral("<html><head><title>%1</title></head><body style=\"margin:0\">"
                          "<a href=\"%2\" style=\"display:block;width:100vw;height:100vh;"
                          "background:#00f\">%1</a></body></html>")
        .arg(title, href)
        .toUtf8();
}

inline QByteArray titledPage(const QString &title)
{
    return QStringLiteral("<html><head><title>%1</title></head><body><p>%1</p></body></html>").arg(title).toUtf8();
}

// The value of a key in a section of a settings text (first match), or a null string.
inline QString iniValue(const QByteArray &text, const QString &section, const QString &key)
{
    QString current;
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            current = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && current.compare(section, Qt::CaseInsensitive) == 0
            && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1).trimmed();
    }
    return QString();
}

// A page whose title carries the moment it was loaded, so a reload of the
// same bytes still changes the caption.
inline QByteArray stampedPage(const QString &version)
{
    return QStringLiteral("<html><head><title>%1</title><script>"
                          "document.title='%1 @'+Math.round(performance.timeOrigin);"
                          "</script></head><body><p>%1</p></body></html>")
        .arg(version)
        .toUtf8();
}

// An editor's save: the new text goes to another file that is renamed over the old one.
inline bool saveByRename(const QString &path, const QByteArray &data)
{
    const QString temp = path + QStringLiteral(".new");
    return writeFile(temp, data)
           && ::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) == 0;
}

// One run of the program from its own folder.
class TPagelensRun
{
public:
    // folder: where the program copy goes (a fresh temporary folder when empty).
    explicit TPagelensRun(const QString &folder = QString())
    {
        if (folder.isEmpty()) {
            m_own = std::make_unique<QTemporaryDir>();
            m_folder = m_own->path();
        } else {
            m_folder = folder;
        }
        m_home = std::make_unique<QTemporaryDir>();
        QDir(m_home->path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(m_home->path() + QStringLiteral("/run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    }

    ~TPagelensRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(60000);
        }
    }

    // Puts the executable into the folder: a hard link where the file system
    // allows, else a copy.
    bool install()
    {
        m_exe = QDir(m_folder).filePath(QStringLiteral("pagelens"));
        if (QFileInfo::exists(m_exe))
            return true;
        if (::link(PAGELENS_EXE, QFile::encodeName(m_exe).constData()) == 0)
            return true;
        return QFile::copy(QStringLiteral(PAGELENS_EXE), m_exe);
    }

    // Runs the program on one processor only (several runs on one processor
    // interleave finely).
    void setProcessor(int cpu) { m_cpu = cpu; }
    // Runs the program under strace, which writes each connect(), sendto(),
    // sendmsg(), sendmmsg(), bind() and setsockopt() of all its threads and
    // child processes, with what they send and where the socket leads
    // ("<UDP:[a:p->b:53]>"), to logFile: what the program tried to put on a
    // network, and which ports and multicast groups it took. The C library's
    // host look-ups go to resolverLog() ("call name" a line), seen by a
    // preloaded library: a look-up that no packet shows is seen there.
    void setNetworkTrace(const QString &logFile) { m_trace = logFile; }
    QString resolverLog() const { return m_trace + QStringLiteral(".resolver"); }
    QString folder() const { return m_folder; }
    QString exe() const { return m_exe; }
    QString settingsFile() const { return QDir(m_folder).filePath(QStringLiteral("Pagelens.ini")); }
    // Where the program goes when its own folder cannot take the settings.
    QString userSettingsFile() const { return m_home->path() + QStringLiteral("/.config/Pagelens/Pagelens.ini"); }
    QString home() const { return m_home->path(); }
    bool writeSettings(const QByteArray &text) { return writeFile(settingsFile(), text); }
    QByteArray settings() const { return readFile(settingsFile()); }
    QProcess &process() { return m_process; }
    // The program's process: under strace, strace's child.
    qint64 pid() const
    {
        const qint64 own = m_process.processId();
        if (m_trace.isEmpty() || own <= 0)
            return own;
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(own));
        bool ok = false;
        const qint64 child =
            children.open(QIODevice::ReadOnly)
                ? QString::fromLatin1(children.readAll()).section(QLatin1Char(' '), 0, 0).toLongLong(&ok)
                : 0;
        return ok ? child : own;
    }

    // Starts the program and waits for its main window.
    bool start(const QStringList &args, const QString &workDir = QString(), int timeoutMs = 60000)
    {
        if (m_exe.isEmpty() && !install())
            return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        env.insert(QStringLiteral("HOME"), m_home->path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home->path() + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home->path() + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home->path() + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home->path() + QStringLiteral("/run"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
#ifdef PAGELENS_RESOLVER_LOG_LIB
        if (!m_trace.isEmpty()) {
            env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(PAGELENS_RESOLVER_LOG_LIB));
            env.insert(QStringLiteral("PAGELENS_RESOLVER_LOG"), resolverLog());
        }
#endif
        m_process.setProcessEnvironment(env);
        m_process.setWorkingDirectory(workDir.isEmpty() ? m_folder : workDir);
        QStringList command = QStringList{m_exe} + args;
        // taskset replaces itself with the program: the process id stays.
        if (m_cpu >= 0)
            command = QStringList{QStringLiteral("taskset"), QStringLiteral("-c"), QString::number(m_cpu)} + command;
        if (!m_trace.isEmpty())
            command = QStringList{QStringLiteral("strace"),
                                  QStringLiteral("-f"),
                                  QStringLiteral("-qq"),
                                  QStringLiteral("--seccomp-bpf"),
                                  QStringLiteral("-yy"),
                                  QStringLiteral("-s"),
                                  QStringLiteral("512"),
                                  QStringLiteral("-e"),
                                  QStringLiteral("trace=connect,sendto,sendmsg,sendmmsg,bind,setsockopt"),
                                  QStringLiteral("-o"),
                                  m_trace}
                      + command;
        m_process.setProgram(command.takeFirst());
        m_process.setArguments(command);
        m_process.start();
        if (!m_process.waitForStarted(60000))
            return false;
        m_window.clear();
        return QTest::qWaitFor(
                   [this] {
                       return !(m_window = findMainWindow()).isEmpty() || m_process.state() == QProcess::NotRunning;
                   },
                   timeoutMs)
               && !m_window.isEmpty();
    }

    // The main window. The toolkit replaces its native window when the web
    // view first shows, so a window id that has gone is looked up again.
    QString window()
    {
        int rc = -1;
        if (!m_window.isEmpty())
            run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), m_window}, 60000, &rc);
        if (rc != 0 && running())
            m_window = findMainWindow();
        return m_window;
    }
    bool running() const
    {
        return m_process.state() != QProcess::NotRunning;
    }

    QString caption()
    {
        const QString w = window();
        return w.isEmpty() ? QString() : xdo({QStringLiteral("getwindowname"), w});
    }

    bool waitCaption(const QRegularExpression &re, int timeoutMs = 60000)
    {
        return QTest::qWaitFor([&] { return re.match(caption()).hasMatch(); }, timeoutMs);
    }
    bool waitCaption(const QString &exact, int timeoutMs = 60000)
    {
        return QTest::qWaitFor([&] { return caption() == exact; }, timeoutMs);
    }

    // The program's visible windows of one type: "NORMAL" or "DIALOG".
    QStringList windows(const QString &type) const
    {
        QStringList out;
        if (!running())
            return out;
        const QStringList ids =
            xdo({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                 QStringLiteral("--pid"), QString::number(pid()), QStringLiteral("--name"), QStringLiteral(".")})
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (const QString &id : ids) {
            const QString prop =
                run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_WINDOW_TYPE")});
            if (prop.contains(QStringLiteral("_NET_WM_WINDOW_TYPE_") + type))
                out.append(id);
        }
        return out;
    }

    QString findMainWindow() const
    {
        for (const QString &id : windows(QStringLiteral("NORMAL")))
            if (xdo({QStringLiteral("getwindowname"), id}).endsWith(QStringLiteral("Pagelens")))
                return id;
        return QString();
    }

    // Keys to the main window (or another window of the program), blank-separated.
    void key(const QString &keys, const QString &window = QString())
    {
        const QString w = window.isEmpty() ? this->window() : window;
        xdo({QStringLiteral("windowfocus"), QStringLiteral("--sync"), w});
        xdo(QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers")}
            + keys.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    }

    void click(int x, int y)
    {
        xdo({QStringLiteral("mousemove"), QStringLiteral("--window"), window(), QString::number(x),
             QString::number(y)});
        xdo({QStringLiteral("click"), QStringLiteral("1")});
    }

    QImage grab()
    {
        QProcess p;
        p.start(QStringLiteral("import"), {QStringLiteral("-window"), window(), QStringLiteral("png:-")});
        p.waitForFinished(60000);
        return QImage::fromData(p.readAllStandardOutput(), "PNG");
    }

    // Closes the main window with Escape ("CloseOnEscape" is on by default)
    // and answers every message box on the way with its default button,
    // collecting their captions. False when the program did not end in time.
    // (A message box's text cannot be read from outside: its Ctrl+C copy
    // exists on Windows only.)
    bool close(QStringList *messages = nullptr, int timeoutMs = 60000)
    {
        if (!running())
            return false;
        key(QStringLiteral("Escape"));
        return finish(messages, timeoutMs);
    }

    // Waits for the program's end, answering its message boxes.
    bool finish(QStringList *messages = nullptr, int timeoutMs = 60000)
    {
        QElapsedTimer timer;
        timer.start();
        while (running() && timer.elapsed() < timeoutMs) {
            answerBoxes(messages);
            m_process.waitForFinished(100);
        }
        return !running();
    }

    // Answers the open message boxes once; returns how many there were.
    int answerBoxes(QStringList *messages = nullptr)
    {
        int n = 0;
        for (const QString &box : windows(QStringLiteral("DIALOG"))) {
            if (messages)
                messages->append(xdo({QStringLiteral("getwindowname"), box}));
            key(QStringLiteral("Return"), box);
            ++n;
        }
        return n;
    }

    bool exitedCleanly() const
    {
        return m_process.state() == QProcess::NotRunning && m_process.exitStatus() == QProcess::NormalExit
               && m_process.exitCode() == 0;
    }

private:
    std::unique_ptr<QTemporaryDir> m_own;
    std::unique_ptr<QTemporaryDir> m_home;
    QString m_folder;
    QString m_exe;
    QString m_window;
    QString m_trace;
    int m_cpu = -1;
    QProcess m_process;
};

// Files left beside the settings file by an interrupted save.
inline QStringList strayFiles(const QString &folder)
{
    QStringList out;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        if (name != QLatin1String("pagelens") && name != QLatin1String("Pagelens.ini"))
            out.append(name);
    return out;
}

// True while a pop-up menu of the program is on screen: a window of its own
// that the window manager does not place (override-redirect).
inline bool menuShown(const TPagelensRun &program)
{
    const QStringList ids = xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                 QString::number(program.pid())})
                                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &id : ids)
        if (run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id})
                .contains(QStringLiteral("Override Redirect State: yes")))
            return true;
    return false;
}

// Opens the bookmark menu (F10), picks an item with the given keys and waits
// until the menu has gone.
inline bool pickFromBookmarkMenu(TPagelensRun &program, const QString &keys)
{
    program.key(QStringLiteral("F10"));
    if (!QTest::qWaitFor([&] { return menuShown(program); }, 60000))
        return false;
    program.key(keys);
    return QTest::qWaitFor([&] { return !menuShown(program); }, 60000);
}

} // namespace e2e
