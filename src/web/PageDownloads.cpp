// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/PageDownloads.h"

#include "framework/Addresses.h"
#include "framework/DesktopOpen.h"
#include "framework/ProgramFiles.h"
#include "web/Wb2.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace {

QString HtmlOnly()
{
    return QCoreApplication::translate("TPageDownloads", "Web page, HTML only (*.htm *.html)");
}

QString Complete()
{
    return QCoreApplication::translate("TPageDownloads", "Web page, complete (*.htm *.html)");
}

QString Archive()
{
    return QCoreApplication::translate("TPageDownloads", "Web archive, single file (*.mht *.mhtml)");
}

} // namespace

TPageDownloads::TPageDownloads(TWb2 *view, QObject *parent) : QObject(parent), m_view(view)
{
    connect(view->Profile(), &QWebEngineProfile::downloadRequested, this, &TPageDownloads::downloadRequested);
    // Once the expected document stands in the view, the engine has shown it:
    // what it downloads later is its own doing.
    connect(view, &TWb2::DocumentCreated, this, [this](const QString &address) {
        if (documentKey(address) == m_expected)
            m_expected.clear();
    });
}

QString TPageDownloads::NameOf(const QUrl &url)
{
    const QString address = TWb2::AddressOfUrl(url);
    if (address.startsWith(QLatin1Char('/')))
        return FileNameOf(address);
    const QString name = url.fileName();
    return name.isEmpty() ? url.host() : name;
}

QString TPageDownloads::documentKey(const QString &address)
{
    if (address.startsWith(QLatin1Char('/')))
        return DocumentOf(address);
    return QUrl(address).adjusted(QUrl::RemoveFragment).toString();
}

void TPageDownloads::ExpectDocument(const QString &address)
{
    m_expected = documentKey(address);
}

QString TPageDownloads::askSavePath(const QString &caption, const QString &name, QString *filter) const
{
    static QString lastFolder;
    if (lastFolder.isEmpty() || !IsExistingFolder(lastFolder))
        lastFolder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (lastFolder.isEmpty() || !IsExistingFolder(lastFolder))
        lastFolder = QDir::homePath();
    const QString filters =
        filter ? QStringList{HtmlOnly(), Complete(), Archive()}.join(QStringLiteral(";;")) : QString();
    QString path =
        QFileDialog::getSaveFileName(m_view->window(), caption, QDir(lastFolder).filePath(name), filters, filter);
    if (!path.isEmpty())
        lastFolder = QFileInfo(path).absolutePath();
    return path;
}

void TPageDownloads::SavePage()
{
    if (!m_view->HasDocument())
        return;
    // The document the engine loaded, never an address the page claimed since.
    const QString shown = m_view->LocationURL();
    QString name = NameOf(shown.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(DocumentOf(shown)) : QUrl(shown));
    if (name.isEmpty())
        name = QStringLiteral("page.htm");
    QString filter = HtmlOnly();
    const QString path = askSavePath(tr("Save Page"), name, &filter);
    if (path.isEmpty())
        return;
    if (filter == HtmlOnly() && shown.startsWith(QLatin1Char('/'))) {
        // The HTML of a local page is its file: the engine would fetch it
        // anew by its address, which its own scheme does not serve to a save.
        Q_EMIT message(copyDocument(DocumentOf(shown), QFileInfo(path).absoluteFilePath()));
        return;
    }
    QWebEngineDownloadRequest::SavePageFormat format = QWebEngineDownloadRequest::SingleHtmlSaveFormat;
    if (filter == Complete())
        format = QWebEngineDownloadRequest::CompleteHtmlSaveFormat;
    else if (filter == Archive())
        format = QWebEngineDownloadRequest::MimeHtmlSaveFormat;
    m_pageSave = QFileInfo(path).absoluteFilePath();
    m_view->page()->save(m_pageSave, format);
}

QString TPageDownloads::copyDocument(const QString &source, const QString &target)
{
    QFile in(source);
    QSaveFile out(target); // the old file stays until the copy is whole
    if (!in.open(QIODevice::ReadOnly))
        return tr("Could not save \"%1\": %2").arg(target, in.errorString());
    if (!out.open(QIODevice::WriteOnly))
        return tr("Could not save \"%1\": %2").arg(target, out.errorString());
    while (!in.atEnd()) {
        const QByteArray block = in.read(1 << 20);
        if (block.isEmpty() && in.error() != QFileDevice::NoError)
            return tr("Could not save \"%1\": %2").arg(target, in.errorString());
        if (out.write(block) != block.size())
            return tr("Could not save \"%1\": %2").arg(target, out.errorString());
    }
    if (!out.commit())
        return tr("Could not save \"%1\": %2").arg(target, out.errorString());
    return tr("Saved \"%1\"").arg(target);
}

void TPageDownloads::SaveUrl(const QUrl &url)
{
    if (!url.isValid() || url.isEmpty())
        return;
    QString name = NameOf(url);
    if (name.isEmpty())
        name = QStringLiteral("download");
    const QString path = askSavePath(tr("Save As"), name);
    if (path.isEmpty())
        return;
    const QUrl key = url.adjusted(QUrl::RemoveFragment);
    m_saves.insert(key, QFileInfo(path).absoluteFilePath());
    m_view->page()->download(url, QFileInfo(path).fileName());
}

void TPageDownloads::downloadRequested(QWebEngineDownloadRequest *download)
{
    if (download->page() && download->page() != m_view->page())
        return;
    const QString target = QDir(download->downloadDirectory()).filePath(download->downloadFileName());
    if (download->isSavePageDownload()) {
        // Only the save the user asked for; the engine's own would go to a
        // folder nobody chose.
        const bool asked = !m_pageSave.isEmpty() && QFileInfo(target).absoluteFilePath() == m_pageSave;
        m_pageSave.clear();
        if (!asked) {
            download->cancel();
            return;
        }
        download->accept();
        follow(download, target);
        return;
    }
    const auto save = m_saves.constFind(download->url().adjusted(QUrl::RemoveFragment));
    if (save != m_saves.constEnd()) {
        const QFileInfo chosen(save.value());
        m_saves.erase(save);
        download->setDownloadDirectory(chosen.absolutePath());
        download->setDownloadFileName(chosen.fileName());
        download->accept();
        follow(download, chosen.absoluteFilePath());
        return;
    }

    // A document the engine cannot show. It leaves for the desktop only when
    // the user or the program opened it, or the user's own click landed on a
    // download link to it: a page's script starts nothing, and a page does
    // not hand out itself.
    download->cancel();
    const QString address = TWb2::AddressOfUrl(download->url());
    const QString name = NameOf(download->url());
    if (m_view->TakeUserActivation(download->url()) && documentKey(address) != documentKey(m_view->LocationURL()))
        m_expected = documentKey(address);
    if (m_expected.isEmpty() || documentKey(address) != m_expected) {
        Q_EMIT message(tr("The page's download of \"%1\" was refused").arg(name));
        return;
    }
    m_expected.clear();
    QUrl opened = download->url();
    if (address.startsWith(QLatin1Char('/'))) {
        const QString path = DocumentOf(address);
        if (!IsExistingFile(path))
            return;
        if (IsProgramFile(path) && !(m_mayRun && m_mayRun(path))) {
            Q_EMIT message(
                tr("\"%1\" was not opened: it is a program, and the options do not let links run it").arg(name));
            return;
        }
        // fromLocalFile, never QUrl(path): names may hold "#", "%" or "?".
        opened = QUrl::fromLocalFile(path);
    }
    OpenOnDesktop(opened, this,
                  [this, name](const QString &failure) { Q_EMIT message(DesktopOpenStatus(name, failure)); });
}

void TPageDownloads::follow(QWebEngineDownloadRequest *download, const QString &path)
{
    connect(download, &QWebEngineDownloadRequest::isFinishedChanged, this, [this, download, path] {
        if (!download->isFinished())
            return;
        if (download->state() == QWebEngineDownloadRequest::DownloadCompleted)
            Q_EMIT message(tr("Saved \"%1\"").arg(path));
        else
            Q_EMIT message(tr("Could not save \"%1\": %2").arg(path, download->interruptReasonString()));
    });
}
