#include "app/Dde.h"
#include "app/Main.h"
#include "app/Wb2.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QWindow>

#include <memory>

namespace {

// The path part of a start argument made absolute against the folder the
// program was started in, before the folder tree moves the process folder;
// the anchor stays as typed.
QString absoluteStartArgument(const QString &argument)
{
    const qsizetype hash = argument.indexOf(QLatin1Char('#'));
    const QString path = hash < 0 ? argument : argument.left(hash);
    if (path.isEmpty())
        return argument;
    return QDir::cleanPath(QDir::current().absoluteFilePath(path))
           + (hash < 0 ? QString() : argument.mid(hash));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication::setApplicationName(QStringLiteral("Pagelens"));
    QApplication::setApplicationVersion(QStringLiteral(PAGELENS_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("pagelens"));
    TWb2::PrepareEngine();
    QApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Pagelens: a fast viewer for local web documents with a file browser."));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption ddeOption(QStringLiteral("dde"),
                                 QStringLiteral("Hand the file to a running Pagelens, else open it here."));
    parser.addOption(ddeOption);
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("The file to show, optionally with #anchor."),
                                 QStringLiteral("[file[#anchor]]"));
    parser.process(app);
    QString startArgument = absoluteStartArgument(parser.positionalArguments().value(0));

    // The file manager's role: hand the file to a running instance, newest
    // first. The lock is held until this instance listens, so files opened
    // together reach one window.
    std::unique_ptr<TDdeStartupLock> lock;
    if (parser.isSet(ddeOption) && !parser.positionalArguments().isEmpty()) {
        lock = std::make_unique<TDdeStartupLock>();
        const QString file =
            QDir::cleanPath(QDir::current().absoluteFilePath(parser.positionalArguments().first()));
        if (DdeCanCarry(file)
            && TDdeClient::sendExecute(QStringLiteral("Pagelens"), QStringLiteral("Pagelens"),
                                       DdeOpenCommand(file)))
            return 0;
        startArgument = file;
    }

    if (!TWb2::IsInstalled()) {
        QMessageBox::critical(nullptr, QStringLiteral("Pagelens"), TWb2::NotInstalledMessage());
        return 1;
    }

    TMainForm mainForm;
    if (startArgument.isEmpty())
        startArgument = absoluteStartArgument(mainForm.Settings().autoLoad);
    mainForm.OpenStartArgument(startArgument);
    mainForm.show();

    // The active form is the program's window that was active last; it stays
    // so while other programs are in front.
    QPointer<QWidget> activeForm = &mainForm;
    QObject::connect(&app, &QGuiApplication::focusWindowChanged, &app, [&activeForm](QWindow *window) {
        if (!window)
            return;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->windowHandle() == window)
                activeForm = widget;
    });

    TDdeServer server;
    server.setHandler([&mainForm, &activeForm](const QStringList &lines) {
        if (activeForm == &mainForm)
            mainForm.HandleDdeCommand(lines);
    });
    QString error;
    if (!server.start(QCoreApplication::applicationFilePath(), &error))
        qWarning("Pagelens: no request channel: %s", qPrintable(error));
    lock.reset();
    return app.exec();
}
