// SPDX-License-Identifier: GPL-3.0-or-later
// PageDownloads.h: what the web engine hands over as a download. Saves the
// user asked for (the page, a link, a picture) go where the user chooses in a
// file dialog; a document the user or the program opened that the engine
// cannot show (a PDF), or that a download link the user clicked names, goes
// to the desktop's program for its type, unless it is a program that the run
// policy does not allow. Anything else a page asks to download is refused,
// and so is a page's download of itself.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class QWebEngineDownloadRequest;
class TWb2;

class TPageDownloads : public QObject
{
    Q_OBJECT
public:
    explicit TPageDownloads(TWb2 *view, QObject *parent = nullptr);

    // "Save page": asks for a file and saves the shown document there.
    void SavePage();
    // "Save link", "Save image": asks for a file and saves what url names.
    void SaveUrl(const QUrl &url);
    // A document the user or the program is opening: should the engine not
    // show it, it goes to the desktop. Only the last one counts.
    void ExpectDocument(const QString &address);
    // Whether a local program file may go to the desktop (by the settings for
    // program links); without a policy none may.
    using TRunPolicy = std::function<bool(const QString &path)>;
    void SetRunPolicy(TRunPolicy policy) { m_mayRun = std::move(policy); }

    // The name of what an address names, for the file dialog and messages.
    static QString NameOf(const QUrl &url);

Q_SIGNALS:
    // A line for the status bar: what was saved, opened elsewhere or refused.
    void message(const QString &text);

private:
    void downloadRequested(QWebEngineDownloadRequest *download);
    void follow(QWebEngineDownloadRequest *download, const QString &path);
    QString askSavePath(const QString &caption, const QString &name, QString *filter = nullptr) const;
    // Copies a local document byte for byte; the status text that says how it went.
    static QString copyDocument(const QString &source, const QString &target);
    static QString documentKey(const QString &address);

    TWb2 *m_view;
    QString m_expected;           // key of the document that may leave for the desktop
    QHash<QUrl, QString> m_saves; // downloads the user asked for, with their target
    QString m_pageSave;           // target of a "Save page" under way
    TRunPolicy m_mayRun;
};
