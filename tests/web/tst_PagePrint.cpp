// SPDX-License-Identifier: GPL-3.0-or-later
// Printing and "Save as PDF" of the page shown, on the real web engine
// (needs-display): the file written is a PDF that holds the page's text,
// printing goes through a printer the print dialog configured, and Ctrl+P
// opens the system's print dialog.
#include "app/BrowserPane.h"
#include "web/PagePrint.h"

#include "TestFiles.h"

#include <QApplication>
#include <QImage>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

using testfiles::readFile;
using testfiles::writeFile;

// The text of a PDF file, as poppler's pdftotext reads it.
QString pdfText(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// How many pixels of the PDF's first page, drawn in grey at a low
// resolution, are not white: a printer gets the page as a picture.
int inkedPixels(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-f"),
                   QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return -1;
    const QImage page = QImage::fromData(process.readAllStandardOutput(), "PGM");
    int inked = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            inked += qGray(page.pixel(x, y)) < 128;
    return page.isNull() ? -1 : inked;
}

} // namespace

class TPagePrintTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void saveAsPdfWritesThePage_data();
    void saveAsPdfWritesThePage();
    void printGoesToThePrinter();
    void printAsksThePrintDialog();
    void nothingToPrintWithoutPage();
    void pdfNameFollowsTheDocument_data();
    void pdfNameFollowsTheDocument();

private:
    bool open(const QString &path);
    QString path(const QString &name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QWidget> m_window;
    TBrowserPane *m_pane = nullptr;
};

void TPagePrintTest::initTestCase()
{
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
             "pdftotext (poppler-utils) is installed by scripts/install-deps");
}

void TPagePrintTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_window = std::make_unique<QWidget>();
    m_pane = new TBrowserPane(m_window.get(), m_window.get());
    m_pane->ViewerPane()->setGeometry(0, 0, 600, 400);
    m_window->resize(600, 400);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TPagePrintTest::cleanup()
{
    m_window.reset();
    m_dir.reset();
}

bool TPagePrintTest::open(const QString &file)
{
    QSignalSpy complete(m_pane, &TBrowserPane::navigateCompleted);
    return m_pane->OpenDocument(file) && complete.wait(60000);
}

void TPagePrintTest::saveAsPdfWritesThePage_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QByteArray("<p>Quarterly lighthouse report</p>") << "Quarterly lighthouse report";
    QTest::newRow("non-latin") << QByteArray("<p>Gr\xc3\xbc\xc3\x9f"
                                             "e aus K\xc3\xb6ln</p>")
                               << QString::fromUtf8("Grüße aus Köln");
    // Longer than a page: every page is in the file.
    QByteArray tall = "<div style=\"height:3000px\">top of the page</div><p>end of the document</p>";
    QTest::newRow("several pages") << tall << "end of the document";
}

void TPagePrintTest::saveAsPdfWritesThePage()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    QVERIFY(writeFile(path("page.htm"), "<html><head><meta charset=\"utf-8\"><title>Report</title></head><body>" + body
                                            + "</body></html>"));
    QVERIFY(open(path("page.htm")));
    TPagePrint *print = m_pane->PagePrint();
    QSignalSpy finished(print, &TPagePrint::finished);
    const QString pdf = path("out/report.pdf");
    QVERIFY(QDir().mkpath(path("out")));
    QVERIFY(print->SavePdfTo(pdf));
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(m_pane->StatusText(), QStringLiteral("Saved \"%1\"").arg(pdf));
    QVERIFY(readFile(pdf).startsWith("%PDF-"));
    const QString text = pdfText(pdf).simplified();
    QVERIFY2(text.contains(expected), qPrintable(text));
}

// The printer the dialog configured (here one that prints to a file) gets the page.
void TPagePrintTest::printGoesToThePrinter()
{
    QVERIFY(writeFile(path("page.htm"),
                      "<html><body><h1 style=\"font-size:60px\">Printed by the printer</h1></body></html>"));
    QVERIFY(open(path("page.htm")));
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path("printed.pdf"));
    TPagePrint *print = m_pane->PagePrint();
    QSignalSpy finished(print, &TPagePrint::finished);
    QVERIFY(print->PrintTo(std::move(printer)));
    QVERIFY(print->Busy());
    QVERIFY(!print->SavePdfTo(path("second.pdf"))); // one at a time
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(!print->Busy());
    QCOMPARE(m_pane->StatusText(), QStringLiteral("The page was sent to the printer"));
    QVERIFY(readFile(path("printed.pdf")).startsWith("%PDF-"));
    QVERIFY(inkedPixels(path("printed.pdf")) > 20); // the text, not a blank sheet
    QVERIFY(!QFile::exists(path("second.pdf")));
}

void TPagePrintTest::printAsksThePrintDialog()
{
    QVERIFY(writeFile(path("page.htm"), "<html><body><p>x</p></body></html>"));
    QVERIFY(open(path("page.htm")));
    bool sawDialog = false;
    // The dialog is modal: it is closed from the event loop it runs.
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&sawDialog, &poll] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        sawDialog = true;
        poll.stop();
        dialog->reject();
    });
    poll.start();
    QSignalSpy status(m_pane, &TBrowserPane::statusTextChanged);
    m_pane->PrintPage();
    QVERIFY(sawDialog);
    QVERIFY(!m_pane->PagePrint()->Busy()); // cancelled: nothing printed
    QCOMPARE(status.count(), 0);
}

void TPagePrintTest::nothingToPrintWithoutPage()
{
    TPagePrint *print = m_pane->PagePrint();
    QVERIFY(!print->SavePdfTo(path("empty.pdf")));
    QVERIFY(!print->PrintTo(std::make_unique<QPrinter>()));
    QVERIFY(!QFile::exists(path("empty.pdf")));
}

void TPagePrintTest::pdfNameFollowsTheDocument_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("name");
    QTest::newRow("page") << "/doc/guide.html"
                          << "guide.pdf";
    QTest::newRow("anchor") << "/doc/guide.v2.htm#install"
                            << "guide.v2.pdf";
    QTest::newRow("web") << "https://example.org/a.html"
                         << "page.pdf";
}

void TPagePrintTest::pdfNameFollowsTheDocument()
{
    QFETCH(QString, address);
    QFETCH(QString, name);
    QCOMPARE(TPagePrint::PdfNameFor(address), name);
}

QTEST_MAIN(TPagePrintTest)
#include "tst_PagePrint.moc"
