// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#ifndef PAGELENS_INSTALL_PREFIX
#define PAGELENS_INSTALL_PREFIX "/usr/local"
#endif

namespace Translations {

namespace {

QList<QPointer<QTranslator>> &installed()
{
    static QList<QPointer<QTranslator>> translators;
    return translators;
}

} // namespace

QStringList ProgramFolders()
{
    const QString exeDir = QCoreApplication::applicationDirPath();
    QStringList folders{exeDir + QStringLiteral("/translations"),
                        QDir::cleanPath(exeDir + QStringLiteral("/../share/pagelens/translations")),
                        QStringLiteral(PAGELENS_INSTALL_PREFIX "/share/pagelens/translations")};
    folders.removeDuplicates();
    return folders;
}

QLocale UiLocale(const QLocale &locale, bool programTranslated)
{
    if (programTranslated || locale.language() == QLocale::English)
        return locale;
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    // English words in the territory's English, where it has one (en_DE);
    // Qt falls back to American English where it has none.
    return QLocale(QLocale::English, locale.territory());
}

TInstalled Install(QCoreApplication *app, const QLocale &locale, const QStringList &programFolders)
{
    for (const QPointer<QTranslator> &old : std::as_const(installed())) {
        if (old) {
            QCoreApplication::removeTranslator(old);
            delete old.data();
        }
    }
    installed().clear();

    TInstalled result;
    auto load = [app](const QLocale &language, const QString &name, const QString &folder) -> QString {
        auto *translator = new QTranslator(app);
        if (!translator->load(language, name, QStringLiteral("_"), folder) || translator->isEmpty()) {
            delete translator;
            return QString();
        }
        QCoreApplication::installTranslator(translator);
        installed().append(translator);
        return translator->filePath();
    };
    for (const QString &folder : programFolders) {
        result.programFile = load(locale, QStringLiteral("pagelens"), folder);
        if (!result.programFile.isEmpty())
            break;
    }
    result.ui = UiLocale(locale, !result.programFile.isEmpty());
    // Qt's dialogs and the page's menu speak the user's language even where
    // the program has no translation of its own: they are whole sentences of
    // their own, never mixed into ours.
    const QString qtFolder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const QString &catalogue : {QStringLiteral("qtbase"), QStringLiteral("qtwebengine")})
        if (!load(locale, catalogue, qtFolder).isEmpty())
            result.qtCatalogues << catalogue;
    QLocale::setDefault(result.ui);
    return result;
}

} // namespace Translations
