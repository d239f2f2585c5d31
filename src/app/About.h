// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The about box: program icon, the name over a strip fading from black to
// silver, the version of this build, a line of what the program is, and an
// "OK" button that is both the default and the cancel button.
class TAboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);

    static QString VersionText(); // "Version " and the build's version

    QLabel *ProgramIcon = nullptr;
    QWidget *ProductName = nullptr;
    QLabel *Version = nullptr;
    QLabel *Comments = nullptr;
    QPushButton *OKButton = nullptr;
};
