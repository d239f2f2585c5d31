// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/PagePrint.h"

#include "framework/Addresses.h"
#include "web/Wb2.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>

TPagePrint::TPagePrint(TWb2 *view, QObject *parent) : QObject(parent), m_view(view)
{
    connect(view, &QWebEngineView::printFinished, this, [this](bool success) {
        m_printer.reset();
        done(success, success ? tr("The page was sent to the printer") : tr("The page could not be printed"));
    });
    connect(view, &QWebEngineView::pdfPrintingFinished, this, [this](const QString &path, bool success) {
        done(success, success ? tr("Saved \"%1\"").arg(path) : tr("Could not save \"%1\"").arg(path));
    });
}

TPagePrint::~TPagePrint() = default;

QString TPagePrint::PdfNameFor(const QString &address)
{
    const QString document = DocumentOf(address);
    QString name = QFileInfo(document.startsWith(QLatin1Char('/')) ? document : QString()).completeBaseName();
    if (name.isEmpty())
        name = QStringLiteral("page");
    return name + QStringLiteral(".pdf");
}

void TPagePrint::Print()
{
    if (!m_view->HasDocument() || m_busy)
        return;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), m_view->window());
    dialog.setWindowTitle(tr("Print"));
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    if (dialog.exec() != QDialog::Accepted)
        return;
    PrintTo(std::move(printer));
}

bool TPagePrint::PrintTo(std::unique_ptr<QPrinter> printer)
{
    if (!m_view->HasDocument() || m_busy || !printer)
        return false;
    m_busy = true;
    m_printer = std::move(printer);
    m_view->print(m_printer.get());
    return true;
}

void TPagePrint::SaveAsPdf()
{
    if (!m_view->HasDocument() || m_busy)
        return;
    const QString address = m_view->LocationURL();
    const QString folder =
        address.startsWith(QLatin1Char('/')) ? QFileInfo(DocumentOf(address)).absolutePath() : QDir::homePath();
    const QString path = QFileDialog::getSaveFileName(
        m_view->window(), tr("Save as PDF"), QDir(folder).filePath(PdfNameFor(address)), tr("PDF documents (*.pdf)"));
    if (path.isEmpty())
        return;
    SavePdfTo(QFileInfo(path).absoluteFilePath());
}

bool TPagePrint::SavePdfTo(const QString &path)
{
    if (!m_view->HasDocument() || m_busy)
        return false;
    m_busy = true;
    // The paper of the user's locale, as a printer there would take.
    const QPageSize paper(QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                                     : QPageSize::A4);
    const QPageLayout layout(paper, QPageLayout::Portrait, QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    m_view->printToPdf(path, layout);
    return true;
}

void TPagePrint::done(bool success, const QString &text)
{
    m_busy = false;
    Q_EMIT message(text);
    Q_EMIT finished(success);
}
