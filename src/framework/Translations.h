// SPDX-License-Identifier: GPL-3.0-or-later
// Translations.h: the user's language. Qt's own catalogues (its dialogs and
// buttons, the page's context menu) come from Qt's translations folder; the
// program's from its build tree or its installed share folder. The language
// the window speaks is the one the program has a translation for, else
// English; dates, sizes, numbers and type names follow that language, so no
// dialog reads half in one language and half in another.
#pragma once

#include <QLocale>
#include <QStringList>

class QCoreApplication;

namespace Translations {

struct TInstalled
{
    QStringList qtCatalogues; // "qtbase", "qtwebengine" where found
    QString programFile;      // the program's .qm that was loaded, or empty
    QLocale ui;               // the language the window speaks
};

// Where the program's .qm files are looked for, first match wins: the
// executable's own translations/ folder (a build tree), the share folder
// beside its bin/ folder, the installation prefix's.
QStringList ProgramFolders();

// The language of the user interface for locale: locale when the program
// speaks its language (English, or a translation was loaded), else English
// of the same territory.
QLocale UiLocale(const QLocale &locale, bool programTranslated);

// Installs the translators for locale (replacing earlier ones) and makes the
// user interface's language the default locale.
TInstalled Install(QCoreApplication *app, const QLocale &locale, const QStringList &programFolders = ProgramFolders());

} // namespace Translations
