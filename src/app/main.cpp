#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Pagelens"));
    QLabel label(QStringLiteral("Pagelens"));
    label.setWindowTitle(QStringLiteral("Pagelens"));
    label.show();
    return app.exec();
}
