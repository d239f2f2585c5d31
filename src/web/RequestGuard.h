// SPDX-License-Identifier: GPL-3.0-or-later
// RequestGuard.h: the web engine's request interceptor. Offline it refuses
// every request that would leave the machine. Local pages load what they show
// (pictures, styles, scripts, fonts, media, frames) from the web while online,
// but read nothing from it by script: fetch, XMLHttpRequest, WebSocket, beacons
// and workers are refused, whichever document of theirs (a blob: or data: one
// included) asks. Web pages get no local file at all. file: addresses are
// mapped to the local scheme, and each request for a local file is signed with
// what it is for (TLocalRequestKind), which the scheme's handler judges by.
#pragma once

#include "web/LocalScheme.h"

#include <QWebEngineUrlRequestInterceptor>

#include <memory>

class TRequestGuard : public QWebEngineUrlRequestInterceptor
{
public:
    explicit TRequestGuard(std::shared_ptr<TLocalOrigins> origins, QObject *parent = nullptr);

    bool Offline() const { return m_offline; }
    void SetOffline(bool on) { m_offline = on; }

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

    // Whether a URL's scheme names something off this machine.
    static bool IsRemote(const QUrl &url);

private:
    std::shared_ptr<TLocalOrigins> m_origins;
    bool m_offline = false; // the engine asks on the user-interface thread
};
