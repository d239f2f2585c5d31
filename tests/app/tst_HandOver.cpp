// SPDX-License-Identifier: GPL-3.0-or-later
// Which window a hand-over reaches, and when: a request never goes to a
// dialog, and one that came while a dialog was up is delivered once it is
// gone (needs-display).
#include "tst_MainFormFixture.h"

#include "app/HandOver.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

using namespace fixture;

class THandOverTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void deliveredWhenTheDialogCloses_data();
    void deliveredWhenTheDialogCloses();
    void activeFormComesBackWhenAWindowCloses();
    void anotherWindowInFrontKeepsIt();

private:
    QString openC() const { return QStringLiteral("Open(\"%1/c.htm\")").arg(f->other); }
    std::unique_ptr<MainFormFixture> f;
    std::unique_ptr<THandOver> m_handOver;
};

void THandOverTest::init()
{
    f = std::make_unique<MainFormFixture>();
    f->writeSettings(QString());
    QVERIFY(f->create());
    QVERIFY(f->open(f->doc(QStringLiteral("a.htm"))));
    m_handOver = std::make_unique<THandOver>(f->form.get());
    QCOMPARE(m_handOver->ActiveForm(), f->form.get());
}

void THandOverTest::cleanup()
{
    m_handOver.reset();
    f.reset();
}

void THandOverTest::deliveredWhenTheDialogCloses_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("a question") << "message box";
    QTest::newRow("a page's alert") << "alert";
    QTest::newRow("the Save dialog") << "file dialog";
}

void THandOverTest::deliveredWhenTheDialogCloses()
{
    QFETCH(QString, dialog);
    bool handedOver = false;
    int pendingWhileUp = -1;
    QString shownWhileUp;
    // Polled from a timer: the dialog runs a loop of its own (an alert's inside the engine's call).
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (handedOver || !modal || QGuiApplication::focusWindow() != modal->windowHandle())
            return;
        m_handOver->Deliver({openC()});
        handedOver = true;
        pendingWhileUp = m_handOver->PendingCount();
        shownWhileUp = f->form->CurrentAddress();
        modal->close();
    });
    poll.start();
    if (dialog == "message box") {
        QMessageBox::question(f->form.get(), QStringLiteral("Pagelens"), QStringLiteral("Really?"));
    } else if (dialog == "alert") {
        f->form->browser()->WebBrowser()->page()->runJavaScript(QStringLiteral("alert('hello')"));
        QTRY_VERIFY_WITH_TIMEOUT(handedOver, 60000);
    } else {
        QFileDialog save(f->form.get(), QStringLiteral("Save"), f->docs);
        save.setOption(QFileDialog::DontUseNativeDialog);
        save.setAcceptMode(QFileDialog::AcceptSave);
        save.exec();
    }
    QVERIFY(handedOver);
    QCOMPARE(pendingWhileUp, 1);
    QCOMPARE(shownWhileUp, f->doc(QStringLiteral("a.htm"))); // nothing acts behind the dialog
    QTRY_COMPARE_WITH_TIMEOUT(f->form->CurrentAddress(), f->other + QStringLiteral("/c.htm"), 60000);
    QCOMPARE(m_handOver->PendingCount(), 0);
}

// A window of the program that had the focus and closed gives the active form
// back to the main window, also when no window manager moves the focus on.
void THandOverTest::activeFormComesBackWhenAWindowCloses()
{
    auto *dialog = new QDialog(f->form.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::focusWindow() == dialog->windowHandle(), 60000);
    QCOMPARE(m_handOver->ActiveForm(), dialog);
    m_handOver->Deliver({openC()}); // dropped: a dialog is the active form
    QCOMPARE(m_handOver->PendingCount(), 0);
    QCOMPARE(f->form->CurrentAddress(), f->doc(QStringLiteral("a.htm")));
    dialog->close();
    QTRY_COMPARE_WITH_TIMEOUT(m_handOver->ActiveForm(), f->form.get(), 60000);
    QSignalSpy done(f->form->browser(), &TBrowserPane::navigateCompleted);
    m_handOver->Deliver({openC()});
    QVERIFY(done.wait(60000));
    QCOMPARE(f->form->CurrentAddress(), f->other + QStringLiteral("/c.htm"));
}

// Another window of the program in front (not a dialog) is the active form: a
// request waits for nothing and goes nowhere, as before.
void THandOverTest::anotherWindowInFrontKeepsIt()
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Other"));
    window.resize(200, 100);
    window.show();
    window.activateWindow();
    QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::focusWindow() == window.windowHandle(), 60000);
    QCOMPARE(m_handOver->ActiveForm(), &window);
    m_handOver->Deliver({openC()});
    QCOMPARE(m_handOver->PendingCount(), 0);
    QVERIFY(MainFormFixture::postedEventsHandled());
    QCOMPARE(f->form->CurrentAddress(), f->doc(QStringLiteral("a.htm")));
}

QTEST_MAIN(THandOverTest)
#include "tst_HandOver.moc"
