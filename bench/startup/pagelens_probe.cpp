// SPDX-License-Identifier: GPL-3.0-or-later
// Pagelens' side: the browser pane in a minimal main window, opening the page
// through OpenDocument as the program does.
#include "ProbeReport.h"
#include "app/BrowserPane.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QMainWindow window;
    window.setWindowTitle(TBrowserPane::ApplicationTitle());
    TBrowserPane pane(&window);
    window.setCentralWidget(pane.ViewerPane());
    QObject::connect(&pane, &TBrowserPane::captionChanged, &window, &QWidget::setWindowTitle);
    QObject::connect(&pane, &TBrowserPane::navigateCompleted, &app, [] { reportLoaded(true); });
    window.resize(1024, 700);
    window.show();
    if (!pane.OpenDocument(QString::fromLocal8Bit(argv[1])))
        return 3;
    return app.exec();
}
