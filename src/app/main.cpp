// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Main.h"
#include "app/Common.h"
#include "app/Dde.h"
#include "app/HandOver.h"
#include "app/StartupNotice.h"
#include "framework/NativeNames.h"
#include "framework/Translations.h"
#include "web/Wb2.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QMessageBox>

#include <memory>

namespace {

struct TCommandLineOptions
{
    QCommandLineOption dde{QStringLiteral("dde")};
    QCommandLineOption fileBrowser{QStringLiteral("file-browser")};
};

// The texts are taken when the help is printed: the translation is installed by then.
QCommandLineOption described(QCommandLineOption option, const char *text)
{
    option.setDescription(QCoreApplication::translate("main", text));
    return option;
}

void describe(QCommandLineParser &parser, const TCommandLineOptions &options)
{
    parser.setApplicationDescription(
        QCoreApplication::translate("main", "Pagelens: a fast viewer for local web documents with a file browser."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(
        described(options.dde, QT_TRANSLATE_NOOP("main", "Hand the file to a running Pagelens, else open it here.")));
    parser.addOption(
        described(options.fileBrowser, QT_TRANSLATE_NOOP("main", "Show the file browser beside the start file.")));
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QCoreApplication::translate("main", "The file to show, optionally with #anchor."),
                                 QStringLiteral("[file[#anchor]]"));
}

// Whether the arguments ask for the help or the version text (before "--").
bool asksForHelpOrVersion(int argc, char **argv)
{
    static const char *const names[] = {"-h", "--help", "-?", "--help-all", "-v", "--version"};
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--") == 0)
            return false;
        for (const char *name : names)
            if (qstrcmp(argv[i], name) == 0)
                return true;
    }
    return false;
}

// The arguments without Qt's own options, which the application object takes.
QStringList withoutQtOptions(int argc, char **argv)
{
    // Qt's own options (-platform offscreen, -style fusion) are the
    // application object's to take; they are no error here.
    static const QStringList qtWithValue{"platform",
                                         "platformpluginpath",
                                         "platformtheme",
                                         "plugin",
                                         "qwindowgeometry",
                                         "qwindowtitle",
                                         "qwindowicon",
                                         "session",
                                         "display",
                                         "name",
                                         "style",
                                         "stylesheet",
                                         "geometry",
                                         "title",
                                         "icon",
                                         "visual",
                                         "fn",
                                         "font",
                                         "bg",
                                         "background",
                                         "fg",
                                         "foreground",
                                         "btn",
                                         "button",
                                         "im",
                                         "inputstyle"};
    static const QStringList qtFlags{"reverse", "widgetcount", "nograb",      "dograb",
                                     "sync",    "cmap",        "testability", "qwindowalwaysontop"};
    QStringList arguments{QString::fromLocal8Bit(argv[0])};
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == QLatin1String("--")) {
            for (; i < argc; ++i)
                arguments.append(QString::fromLocal8Bit(argv[i]));
            break;
        }
        if (argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            QString name = argument;
            while (name.startsWith(QLatin1Char('-')))
                name.remove(0, 1);
            if (name.startsWith(QLatin1String("qmljsdebugger")) || qtFlags.contains(name)
                || qtWithValue.contains(name.section(QLatin1Char('='), 0, 0))) {
                if (!name.contains(QLatin1Char('=')) && qtWithValue.contains(name))
                    ++i; // its value
                continue;
            }
        }
        arguments.append(argument);
    }
    return arguments;
}

// Whether the command line is one this program takes, judged without an
// application object: a wrong one gets its usage error even with no display.
bool commandLineIsValid(int argc, char **argv, const TCommandLineOptions &options)
{
    const QStringList arguments = withoutQtOptions(argc, argv);
    QCommandLineParser parser;
    describe(parser, options);
    return parser.parse(arguments);
}

// The positional arguments as the system gave them: a name that is no UTF-8
// keeps its bytes (QCoreApplication::arguments() would turn them into U+FFFD
// and name another file). argv has lost Qt's own options by now.
QStringList positionalArguments(int argc, char **argv)
{
    QStringList result;
    bool onlyFiles = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (!onlyFiles && argument == "--")
            onlyFiles = true;
        else if (onlyFiles || !argument.startsWith('-') || argument == "-")
            result.append(NameFromNative(argument));
    }
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication::setApplicationName(QStringLiteral("Pagelens"));
    QApplication::setApplicationVersion(QStringLiteral(PAGELENS_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("pagelens"));

    const TCommandLineOptions options;
    if (asksForHelpOrVersion(argc, argv) || !commandLineIsValid(argc, argv, options)) {
        // Printed before any window system is touched: they work without a
        // display (ssh, help2man, packaging, a mistyped option).
        QCoreApplication core(argc, argv);
        Translations::Install(&core, QLocale::system());
        QCommandLineParser parser;
        describe(parser, options);
        parser.process(withoutQtOptions(argc, argv)); // prints and exits, 1 on a usage error
        return 0;
    }

    // The launcher's startup notification, before Qt takes it for its first window.
    const TStartupNotice startupNotice = TStartupNotice::FromEnvironment();
    TWb2::PrepareEngine(); // the scheme and the engine's switches, before the application
    QApplication app(argc, argv);
    // Before any window and the web engine's profile: both take the language then.
    Translations::Install(&app, QLocale::system());
    QCommandLineParser parser;
    describe(parser, options);
    parser.process(app);
    const QString startFolder = QDir::currentPath();
    const QStringList files = positionalArguments(argc, argv);
    QString startArgument = LocalAddress(files.value(0), startFolder);

    // The file manager's role: hand the file to a running instance, newest
    // first. The lock is held until this instance listens, so files opened
    // together reach one window.
    std::unique_ptr<TDdeStartupLock> lock;
    if (parser.isSet(options.dde) && !files.isEmpty()) {
        lock = std::make_unique<TDdeStartupLock>();
        const QString file = LocalAddress(files.first(), startFolder);
        if (DdeCanCarry(file)
            && TDdeClient::sendExecute(QStringLiteral("Pagelens"), QStringLiteral("Pagelens"), DdeOpenCommand(file),
                                       3000, startupNotice.HandOverToken())) {
            // This process shows no window: the launcher's busy cursor ends here.
            startupNotice.Complete();
            return 0;
        }
        startArgument = file;
    }

    if (!TWb2::IsInstalled()) {
        QMessageBox::critical(nullptr, QStringLiteral("Pagelens"), TWb2::NotInstalledMessage());
        return 1;
    }

    TMainForm mainForm;
    if (startArgument.isEmpty())
        startArgument = LocalAddress(mainForm.Settings().autoLoad, startFolder);
    mainForm.OpenStartArgument(startArgument);
    if (parser.isSet(options.fileBrowser)) // a first look at the program (make run)
        mainForm.SetFilePanel(true);
    mainForm.show();

    THandOver handOver(&mainForm);
    TDdeServer server;
    server.setHandler(
        [&handOver, &server](const QStringList &lines) { handOver.Deliver(lines, server.activationToken()); });
    QString error;
    if (!server.start(QCoreApplication::applicationFilePath(), &error))
        qWarning("Pagelens: no request channel: %s", qPrintable(error));
    lock.reset();
    return app.exec();
}
