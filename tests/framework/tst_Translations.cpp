// SPDX-License-Identifier: GPL-3.0-or-later
// The user's language: Qt's own catalogues and the program's built
// translation are loaded for the locale, the window's language is one the
// program speaks, and the Properties dialog shows its dates, sizes, numbers
// and type names in the language of its labels. The page's context menu
// comes from the web engine (QWebEnginePage), translated by Qt's catalogue.
#include "app/FileActions.h"
#include "app/Help.h"
#include "filebrowser/FileListModel.h"
#include "filebrowser/FileOp.h"
#include "filebrowser/ItemProp.h"
#include "framework/Translations.h"
#include "options/Options.h"
#include "search/Search.h"
#include "web/FindDialog.h"

#include "TestFiles.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>

namespace {

// The file list's menu needs a window behind it; none of it is used here.
class TNoWindow : public TFileActionsHost
{
public:
    QString SelectedFile() const override { return QString(); }
    QString currentFolder() const override { return QString(); }
    QStringList bookmarks() const override { return {}; }
    int ItemIndex() const override { return -1; }
    int ItemCount() const override { return 0; }
    void selectItem(int) override {}
    void setSuppressOpen(bool) override {}
    void RefreshFileList() override {}
    void RenameSelected(const QString &) override {}
    void ConfigureBookmarks() override {}
    void rebuildRunWithMenu(QMenu *) override {}
    QWidget *dialogOwner() const override { return nullptr; }
};

} // namespace

class TTranslationsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void programTranslationIsBuilt();
    void installsForLocale_data();
    void installsForLocale();
    void propertiesSpeakOneLanguage_data();
    void propertiesSpeakOneLanguage();
    void windowsSpeakTheLanguage_data();
    void windowsSpeakTheLanguage();

private:
    // The build tree's translations/ folder, beside the executable.
    QString builtFolder() const { return QFileInfo(QStringLiteral(PAGELENS_EXE)).absolutePath() + "/translations"; }
    QTemporaryDir m_empty; // a program folder without translations
};

void TTranslationsTest::initTestCase()
{
    QVERIFY(m_empty.isValid());
}

void TTranslationsTest::cleanup()
{
    Translations::Install(qApp, QLocale(QLocale::English, QLocale::UnitedStates), {m_empty.path()});
}

void TTranslationsTest::programTranslationIsBuilt()
{
    const QString qm = builtFolder() + "/pagelens_de.qm";
    QVERIFY2(QFileInfo(qm).size() > 0, qPrintable(qm));
    // The installed copy looks beside its bin/ folder and under its prefix.
    const QStringList folders = Translations::ProgramFolders();
    QCOMPARE(folders.value(0), QCoreApplication::applicationDirPath() + "/translations");
    QVERIFY(folders.contains(QStringLiteral(PAGELENS_INSTALL_PREFIX "/share/pagelens/translations")));
}

void TTranslationsTest::installsForLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("withProgram");
    QTest::addColumn<QString>("uiLanguage");
    QTest::addColumn<QString>("cancel");   // Qt's button
    QTest::addColumn<QString>("pageCopy"); // the page's menu item
    QTest::addColumn<QString>("print");    // the program's
    QTest::newRow("German") << "de_DE" << true << "de_DE"
                            << "Abbrechen"
                            << "Kopieren"
                            << "Drucken...";
    QTest::newRow("Austrian German") << "de_AT" << true << "de_AT"
                                     << "Abbrechen"
                                     << "Kopieren"
                                     << "Drucken...";
    // Qt speaks German, the program has no German: its window stays English.
    QTest::newRow("German, no program translation") << "de_DE" << false << "en_DE"
                                                    << "Abbrechen"
                                                    << "Kopieren"
                                                    << "Print...";
    QTest::newRow("English") << "en_GB" << true << "en_GB"
                             << "Cancel"
                             << "Copy"
                             << "Print...";
    QTest::newRow("C") << "C" << true << "en_US"
                       << "Cancel"
                       << "Copy"
                       << "Print...";
}

void TTranslationsTest::installsForLocale()
{
    QFETCH(QString, locale);
    QFETCH(bool, withProgram);
    QFETCH(QString, uiLanguage);
    QFETCH(QString, cancel);
    QFETCH(QString, pageCopy);
    QFETCH(QString, print);
    const auto result =
        Translations::Install(qApp, QLocale(locale), {m_empty.path(), withProgram ? builtFolder() : m_empty.path()});
    QCOMPARE(result.ui.name(), uiLanguage);
    QCOMPARE(QLocale().name(), uiLanguage);
    QCOMPARE(result.programFile.isEmpty(), !(withProgram && locale.startsWith("de")));
    if (locale.startsWith("de"))
        QCOMPARE(result.qtCatalogues, (QStringList{"qtbase", "qtwebengine"}));
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text().remove('&'), cancel);
    QWebEnginePage page;
    QCOMPARE(page.action(QWebEnginePage::Copy)->text().remove('&'), pageCopy);
    QCOMPARE(QCoreApplication::translate("TPageMenu", "Print..."), print);
}

void TTranslationsTest::propertiesSpeakOneLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("withProgram");
    QTest::addColumn<QString>("typeLabel");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("bytes");
    QTest::newRow("German") << "de_DE" << true << "Typ:"
                            << "JPEG-Bild"
                            << "Dezember"
                            << "1.234.567 Bytes";
    // English words; the territory's way of writing numbers, as en_DE has it.
    QTest::newRow("German, no program translation") << "de_DE" << false << "Type:"
                                                    << "JPEG image"
                                                    << "December"
                                                    << "1.234.567 bytes";
    QTest::newRow("English") << "en_US" << true << "Type:"
                             << "JPEG image"
                             << "December"
                             << "1,234,567 bytes";
}

void TTranslationsTest::propertiesSpeakOneLanguage()
{
    QFETCH(QString, locale);
    QFETCH(bool, withProgram);
    QFETCH(QString, typeLabel);
    QFETCH(QString, type);
    QFETCH(QString, month);
    QFETCH(QString, bytes);
    Translations::Install(qApp, QLocale(locale), {withProgram ? builtFolder() : m_empty.path()});
    QTemporaryDir dir;
    const QString path = dir.filePath("photo.jpg");
    QVERIFY(testfiles::writeFile(path, QByteArray(1234567, 'x')));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const QDateTime modified(QDate(2026, 12, 30), QTime(14, 5));
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    file.close();

    TFilePropertiesDialog dialog(path);
    QCOMPARE(dialog.Field("Type"), type);
    QVERIFY2(dialog.Field("Modified").contains(month), qPrintable(dialog.Field("Modified")));
    QCOMPARE(dialog.Field("Modified"), QLocale().toString(modified, QLocale::LongFormat));
    QVERIFY2(dialog.Field("Size").contains(bytes), qPrintable(dialog.Field("Size")));
    auto *form = dialog.findChild<QFormLayout *>();
    QVERIFY(form);
    auto *value = dialog.findChild<QLabel *>("TypeValue");
    auto *label = qobject_cast<QLabel *>(form->labelForField(value));
    QVERIFY(label);
    QCOMPARE(label->text(), typeLabel);
}

void TTranslationsTest::windowsSpeakTheLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("copyPathItem");
    QTest::addColumn<QString>("findFilesLabel");
    QTest::addColumn<QString>("optionsPage");
    QTest::addColumn<QString>("sizeColumn");
    QTest::addColumn<QString>("shortcutKey");
    QTest::addColumn<QString>("shortcutMeaning");
    QTest::addColumn<QString>("findNext");
    QTest::addColumn<QString>("replaceQuestion");
    QTest::addColumn<QString>("searchStatus");
    QTest::newRow("German") << "de_DE"
                            << "&Pfad kopieren"
                            << "Suchen &nach:"
                            << "Allgemein"
                            << "Größe"
                            << "Strg - Q"
                            << "Dateibrowser aktivieren"
                            << "&Weitersuchen"
                            << "'%1' existiert bereits (2.048 Bytes, geändert "
                            << " 3 Dateien gefunden";
    QTest::newRow("English") << "en_US"
                             << "Copy &path"
                             << "Search &for:"
                             << "General"
                             << "Size"
                             << "Ctrl - Q"
                             << "Activate File browser panel"
                             << "&Find Next"
                             << "'%1' already exists (2,048 bytes, modified "
                             << " 3 files found";
}

// A few windows from different parts of the program, built in the language.
void TTranslationsTest::windowsSpeakTheLanguage()
{
    QFETCH(QString, locale);
    QFETCH(QString, copyPathItem);
    QFETCH(QString, findFilesLabel);
    QFETCH(QString, optionsPage);
    QFETCH(QString, sizeColumn);
    QFETCH(QString, shortcutKey);
    QFETCH(QString, shortcutMeaning);
    QFETCH(QString, findNext);
    QFETCH(QString, replaceQuestion);
    QFETCH(QString, searchStatus);
    Translations::Install(qApp, QLocale(locale), {builtFolder()});

    TNoWindow window;
    TFileActions actions(&window);
    QVERIFY(actions.CopyPathItem);
    QCOMPARE(actions.CopyPathItem->text(), copyPathItem);

    TSearchForm search;
    auto *forLabel = search.findChild<QLabel *>("S_ForLabel");
    QVERIFY(forLabel);
    QCOMPARE(forLabel->text(), findFilesLabel);

    TOptionsForm options(TOptionsData(), 0);
    QCOMPARE(options.PageControl->tabText(0), optionsPage);

    TFileListModel model;
    QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), sizeColumn);

    THelpForm help;
    QList<QPair<QString, QString>> shown;
    for (int row = 0; row < help.ScrollBox->rowCount(); ++row)
        shown.append({help.ScrollBox->item(row, 0)->text(), help.ScrollBox->item(row, 1)->text()});
    QVERIFY2(shown.contains({shortcutKey, shortcutMeaning}), qPrintable(shortcutKey));

    TFindDialog find;
    auto *next = find.findChild<QPushButton *>("FindNextBtn");
    QVERIFY(next);
    QCOMPARE(next->text(), findNext);

    // The question before a copy replaces a file: its sizes in the locale's
    // digits; a name holding "%2" stays a name.
    QTemporaryDir dir;
    const QString source = dir.filePath("%2.htm"), target = dir.filePath("b.htm");
    QVERIFY(testfiles::writeFile(source, QByteArray(1234567, 'x')));
    QVERIFY(testfiles::writeFile(target, QByteArray(2048, 'y')));
    QString question;
    QTimer::singleShot(0, this, [&question] {
        // exec() has shown the box by the time its event loop runs this
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            question = box->text();
            box->reject();
        }
    });
    TFileOpDialogs dialogs;
    QCOMPARE(dialogs.ConfirmReplace(source, target), TFileOpQuestions::anCancel);
    QVERIFY2(question.startsWith(replaceQuestion.arg(target)), qPrintable(question));
    QVERIFY2(question.contains(QString("'%1' (%2 ").arg(source, QLocale().toString(1234567))), qPrintable(question));

    QCOMPARE(QCoreApplication::translate("TSearchForm", " %1 files found").arg(3), searchStatus);
}

QTEST_MAIN(TTranslationsTest)
#include "tst_Translations.moc"
