// SPDX-License-Identifier: GPL-3.0-or-later
// PagePrint.h: printing the page shown, through the system's print dialog, and
// saving it as a PDF file. A page's own window.print() opens nothing: only the
// user's command prints.
#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class QPrinter;
class TWb2;

class TPagePrint : public QObject
{
    Q_OBJECT
public:
    explicit TPagePrint(TWb2 *view, QObject *parent = nullptr);
    ~TPagePrint() override;

    // "Print": the print dialog, then the page to the printer chosen.
    void Print();
    // Prints the page on printer (a configured one; the dialog's or a test's).
    // False when nothing can be printed now (no page, a print under way).
    bool PrintTo(std::unique_ptr<QPrinter> printer);
    // "Save as PDF": asks for a file and writes the page there.
    void SaveAsPdf();
    // Writes the page as a PDF file to path (absolute); the result comes as
    // a message and finished().
    bool SavePdfTo(const QString &path);
    bool Busy() const { return m_busy; }

    // The suggested name of the PDF of a document: its name with ".pdf".
    static QString PdfNameFor(const QString &address);

Q_SIGNALS:
    void message(const QString &text);
    void finished(bool success);

private:
    void done(bool success, const QString &text);

    TWb2 *m_view;
    std::unique_ptr<QPrinter> m_printer; // kept until the engine has printed
    bool m_busy = false;
};
