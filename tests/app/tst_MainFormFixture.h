// SPDX-License-Identifier: GPL-3.0-or-later
// A real main window on a settings file and a folder of its own, for the tests
// of the window's behaviour (needs-display: they run under Xvfb).
#pragma once

#include "app/BrowserPane.h"
#include "app/Main.h"
#include "filebrowser/qFL.h"
#include "filebrowser/zFileCtrls.h"
#include "framework/IniFile.h"
#include "web/Wb2.h"

#include "TestFiles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>

namespace fixture {

using testfiles::writeFile;

inline QByteArray page(const QString &title, const QString &body = QString())
{
    return QStringLiteral("<html><head><title>%1</title></head><body><p>%1</p>%2</body></html>")
        .arg(title, body)
        .toUtf8();
}

// Records whether a key press reached a widget through ordinary dispatch.
class KeyRecorder : public QObject
{
public:
    explicit KeyRecorder(QWidget *target) : m_target(target)
    {
        if (target)
            target->installEventFilter(this);
    }
    ~KeyRecorder() override
    {
        if (m_target)
            m_target->removeEventFilter(this);
    }
    QList<int> keys;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            keys.append(static_cast<QKeyEvent *>(event)->key());
        return false;
    }

private:
    QPointer<QWidget> m_target;
};

// Runs `act` on the next modal window once it is open, then closes it; records
// what it saw. It polls from timers instead of waiting in one, since the code
// that opens the dialog may itself run the event loop before its exec().
struct ModalWatch
{
    QString seen;    // object name of the modal window, empty if none came
    QString ignored; // a modal window that was open before, not watched
    ~ModalWatch() { delete timer; }
    void arm(std::function<void(QWidget *)> act = {}, int timeoutMs = 60000)
    {
        seen.clear();
        delete timer;
        timer = new QTimer;
        timer->setInterval(10);
        auto elapsed = std::make_shared<QElapsedTimer>();
        elapsed->start();
        QObject::connect(timer, &QTimer::timeout, [this, act, elapsed, timeoutMs] {
            QWidget *w = QApplication::activeModalWidget();
            if (w && !ignored.isEmpty() && w->objectName() == ignored)
                w = nullptr;
            if (!w) {
                if (elapsed->elapsed() > timeoutMs)
                    timer->stop();
                return;
            }
            timer->stop();
            seen = w->objectName();
            if (act)
                act(w);
            if (w->isVisible())
                w->close();
        });
        timer->start();
    }
    QTimer *timer = nullptr;
};

class MainFormFixture
{
public:
    QTemporaryDir tmp;
    QString iniPath;
    QString docs;  // a folder with a.htm, b.htm and other.txt
    QString other; // a second folder with c.htm
    std::unique_ptr<TMainForm> form;

    MainFormFixture()
    {
        iniPath = tmp.filePath(QStringLiteral("Pagelens.ini"));
        docs = tmp.filePath(QStringLiteral("docs"));
        other = tmp.filePath(QStringLiteral("other"));
        writeFile(docs + QStringLiteral("/a.htm"),
                  page(QStringLiteral("Page A"), QStringLiteral("<a id=\"toc\" href=\"../other/c.htm\">to c</a>")));
        writeFile(docs + QStringLiteral("/b.htm"), page(QStringLiteral("Page B")));
        writeFile(docs + QStringLiteral("/other.txt"), "not shown");
        writeFile(other + QStringLiteral("/c.htm"), page(QStringLiteral("Page C")));
    }
    ~MainFormFixture() { form.reset(); }

    QString doc(const QString &name) const { return docs + QLatin1Char('/') + name; }

    // Settings file lines; "[Common]\nSync=1" etc. LastDir defaults to docs.
    void writeSettings(const QString &text, bool withLastDir = true)
    {
        QString all = text;
        if (withLastDir)
            all += QStringLiteral("\n[File]\nLastDir=%1\n").arg(docs);
        writeFile(iniPath, all.toUtf8());
    }

    // Creates, shows and activates the window; its first focus is set.
    bool create()
    {
        form = std::make_unique<TMainForm>(iniPath);
        form->show();
        form->activateWindow();
        lastActive() = form.get();
        if (!QTest::qWaitForWindowActive(form.get()))
            return false;
        // The first focus is set by a posted call after the window shows.
        return QTest::qWaitFor([this] { return QApplication::focusWidget() != nullptr; }, 60000);
    }

    // Other programs on the same display (tests run side by side) may take
    // the focus: give it back to the window of ours that had it.
    static QPointer<QWidget> &lastActive()
    {
        static QPointer<QWidget> window;
        return window;
    }
    static void ensureActive()
    {
        if (QWidget *active = QApplication::activeWindow()) {
            lastActive() = active;
            return;
        }
        QWidget *target = QApplication::activeModalWidget();
        if (!target)
            target = lastActive();
        if (target && target->isVisible()) {
            target->activateWindow();
            (void)QTest::qWaitForWindowActive(target, 60000);
        }
    }

    // Makes the main window active again: Xvfb has no window manager to
    // hand the focus back when a dialog closes.
    bool reactivate()
    {
        form->activateWindow();
        lastActive() = form.get();
        return QTest::qWaitForWindowActive(form.get());
    }

    // Closes the window, so that it saves, and destroys it.
    void closeAndDestroy()
    {
        if (form)
            form->close();
        form.reset();
    }

    bool open(const QString &address)
    {
        const bool active = QApplication::activeWindow() == form.get();
        QSignalSpy done(form->browser(), &TBrowserPane::navigateCompleted);
        if (!form->OpenDocument(address))
            return false;
        if (!done.wait(60000))
            return false;
        if (active)
            ensureActive();
        return true;
    }

    // A key typed on the active window, through the whole dispatch to its
    // focus widget, as the windowing system would deliver it.
    static void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // An open popup has the keyboard; activating a window would close it.
        if (QWidget *popup = QApplication::activePopupWidget()) {
            if (popup->windowHandle())
                QTest::keyClick(popup->windowHandle(), Qt::Key(key), mods);
            return;
        }
        ensureActive();
        QWidget *active = QApplication::activeWindow();
        if (active && active->windowHandle())
            QTest::keyClick(active->windowHandle(), Qt::Key(key), mods);
    }

    // Every event posted until now has been handled, so whatever a key press
    // or a click set going in this process has happened: posted events are
    // handled in the order they were posted.
    static bool postedEventsHandled()
    {
        auto handled = std::make_shared<bool>(false);
        QMetaObject::invokeMethod(
            qApp, [handled] { *handled = true; }, Qt::QueuedConnection);
        return QTest::qWaitFor([handled] { return *handled; }, 60000);
    }

    // Whether the key press reached the focus widget (it was not swallowed).
    static bool pressReaches(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        ensureActive();
        KeyRecorder recorder(QApplication::focusWidget());
        press(key, mods);
        return recorder.keys.contains(key);
    }

    // The window's focus widget, whether or not the window is active now.
    QWidget *focus() const { return form->focusWidget(); }
    // The file list has the focus: its shown view stands for it.
    bool fileListFocus() const
    {
        QWidget *w = focus();
        QWidget *list = form->fileListControl();
        return w && (w == list || list->isAncestorOf(w));
    }
    bool browserFocus() const
    {
        QWidget *w = focus();
        return w && form->browser()->WebBrowser()->isAncestorOf(w);
    }

    template <typename T> T *child(const char *name) const { return form->findChild<T *>(QLatin1String(name)); }
};

} // namespace fixture
