// SPDX-License-Identifier: GPL-3.0-or-later
#include "web/PageSource.h"

#include "framework/Addresses.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace {

// The text as the browser would read it: the page's own charset, else UTF-8
// when the bytes are valid UTF-8, else Latin-1.
QString decodeHtml(const QByteArray &data)
{
    if (auto encoding = QStringConverter::encodingForHtml(data)) {
        QStringDecoder decoder(*encoding);
        return decoder(data);
    }
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(data);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(data);
}

} // namespace

bool TPageSourceWindow::Show(QWidget *parent, const QString &path, QString *error)
{
    QFile file(path);
    if (!IsExistingFile(path) || !file.open(QIODevice::ReadOnly)) {
        *error = tr("Cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    if (file.size() > SizeLimit) {
        *error = tr("%1 is too large to show its source").arg(path);
        return false;
    }
    auto *window = new TPageSourceWindow(parent, path, decodeHtml(file.read(SizeLimit)));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return true;
}

TPageSourceWindow::TPageSourceWindow(QWidget *parent, const QString &path, const QString &text)
    : QDialog(parent, Qt::Window)
{
    setObjectName(QStringLiteral("PageSourceWindow"));
    setWindowTitle(tr("Source of %1").arg(QFileInfo(path).fileName()));
    SourceEdit = new QPlainTextEdit(this);
    SourceEdit->setObjectName(QStringLiteral("SourceEdit"));
    SourceEdit->setAccessibleName(tr("Page source"));
    SourceEdit->setReadOnly(true);
    SourceEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    SourceEdit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    SourceEdit->setPlainText(text);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SourceEdit);
    resize(720, 560);
}

QString TPageSourceWindow::Text() const
{
    return SourceEdit->toPlainText();
}
