#include "app/Main.h"
#include "app/Wb2.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QMessageBox>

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
    QApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Pagelens: a fast viewer for local web documents with a file browser."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("file"),
                                 QStringLiteral("The file to show, optionally with #anchor."),
                                 QStringLiteral("[file[#anchor]]"));
    parser.process(app);
    QString startArgument = absoluteStartArgument(parser.positionalArguments().value(0));

    if (!TWb2::IsInstalled()) {
        QMessageBox::critical(nullptr, QStringLiteral("Pagelens"), TWb2::NotInstalledMessage());
        return 1;
    }

    TMainForm mainForm;
    if (startArgument.isEmpty())
        startArgument = absoluteStartArgument(mainForm.Settings().autoLoad);
    mainForm.OpenStartArgument(startArgument);
    mainForm.show();
    return app.exec();
}
