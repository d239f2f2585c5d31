// SPDX-License-Identifier: GPL-3.0-or-later
// Every text the program shows goes through the translation: no string
// literal reaches a widget's text, a menu, a message box or a status message
// without tr(), QCoreApplication::translate() or a QT_TRANSLATE_NOOP mark; the
// German translation is complete, keeps the placeholders and accelerators,
// and holds no text the sources no longer have.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

namespace {

struct TLiteral
{
    QString text;  // unescaped, adjacent literals joined
    int line = 0;  // where it starts
    QString frame; // the call it is handed to, past QStringLiteral() and the like
    bool marked = false;
};

const QSet<QString> &wrappers()
{
    static const QSet<QString> names{
        "QStringLiteral", "QLatin1String", "QString", "fromUtf8", "fromLatin1", "QStringList", "u8", "{", "("};
    return names;
}

const QSet<QString> &markers()
{
    static const QSet<QString> names{"tr",         "translate",          "QT_TRANSLATE_NOOP",
                                     "QT_TR_NOOP", "QT_TRANSLATE_NOOP3", "qtTrId"};
    return names;
}

// Calls whose string arguments the user reads: Qt's own and the program's helpers.
const QSet<QString> &sinks()
{
    static const QSet<QString> names{"setText",
                                     "setWindowTitle",
                                     "setToolTip",
                                     "setStatusTip",
                                     "setWhatsThis",
                                     "setPlaceholderText",
                                     "setAccessibleName",
                                     "setAccessibleDescription",
                                     "setLabelText",
                                     "setTitle",
                                     "setHeaderLabels",
                                     "setHorizontalHeaderLabels",
                                     "setTabText",
                                     "addTab",
                                     "insertTab",
                                     "addAction",
                                     "addMenu",
                                     "addRow",
                                     "QMessageBox::critical",
                                     "QMessageBox::warning",
                                     "QMessageBox::information",
                                     "QMessageBox::question",
                                     "QMessageBox::about",
                                     "QMessageBox",
                                     "QAction",
                                     "QMenu",
                                     "QLabel",
                                     "QPushButton",
                                     "QCheckBox",
                                     "QGroupBox",
                                     "QRadioButton",
                                     "QToolBar",
                                     "QToolButton",
                                     "QTableWidgetItem",
                                     "showMessage",
                                     "message",
                                     "statusMessage",
                                     "StatusTextChange",
                                     "ShowStatusMessage",
                                     "setStatus",
                                     "showError",
                                     "ShowError",
                                     "ShowMessage",
                                     "AskText",
                                     "ChooseFolder",
                                     "BrowseForFolder",
                                     "fail",
                                     "MessageDlg",
                                     "MessageDlgPos",
                                     "CreateMessageDialog",
                                     "InputQuery",
                                     "getText",
                                     "setNameFilter",
                                     "setDescription",
                                     "setApplicationDescription",
                                     "addPositionalArgument",
                                     "named",
                                     "speedButton",
                                     "check",
                                     "sheet",
                                     "button",
                                     "addButton",
                                     "makeAction",
                                     "buildTargetMenu",
                                     "askYesNo",
                                     "askSavePath",
                                     "EditProgramEntry",
                                     "BeginProgress",
                                     "report"};
    return names;
}

// A literal a reader would read: words, not a key, a name or an address.
bool isText(const QString &s)
{
    static const QRegularExpression word(QStringLiteral("^&?[A-Z]&?[a-z&]+(\\.\\.\\.)?:?$"));
    static const QRegularExpression address(QStringLiteral("^([a-z][a-z0-9+.-]*:|/|:/|\\*)"));
    static const QSet<QString> names{"Pagelens"}; // the program's name is the same in every language
    if (!s.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))) || names.contains(s) || address.match(s).hasMatch())
        return false;
    return s.contains(QLatin1Char(' ')) || s == QLatin1String("OK") || word.match(s).hasMatch();
}

QString unescape(const QString &body)
{
    QString out;
    for (int i = 0; i < body.size(); ++i) {
        if (body.at(i) != QLatin1Char('\\') || i + 1 == body.size()) {
            out += body.at(i);
            continue;
        }
        const QChar c = body.at(++i);
        out += c == QLatin1Char('n') ? QChar(u'\n') : c == QLatin1Char('t') ? QChar(u'\t') : c;
    }
    return out;
}

// The string literals of a C++ source with the call each one is handed to.
QList<TLiteral> literalsOf(const QString &source)
{
    struct TFrame
    {
        QString name;
    };
    QList<TFrame> frames;
    QList<TLiteral> found;
    int line = 1;
    QString lastIdent;     // the identifier just before, with its scope
    QChar lastSignificant; // the last character that is not blank
    bool joinNext = false; // a literal right after a literal continues it
    const int n = source.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = source.at(i);
        if (c == QLatin1Char('\n')) {
            ++line;
            continue;
        }
        if (c.isSpace())
            continue;
        if (c == QLatin1Char('/') && i + 1 < n && source.at(i + 1) == QLatin1Char('/')) {
            while (i < n && source.at(i) != QLatin1Char('\n'))
                ++i;
            --i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && source.at(i + 1) == QLatin1Char('*')) {
            const int end = source.indexOf(QLatin1String("*/"), i + 2);
            line += source.mid(i, (end < 0 ? n : end) - i).count(QLatin1Char('\n'));
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (c == QLatin1Char('#') && source.lastIndexOf(QLatin1Char('\n'), i) >= -1
            && source
                   .mid(source.lastIndexOf(QLatin1Char('\n'), i) + 1, i - source.lastIndexOf(QLatin1Char('\n'), i) - 1)
                   .trimmed()
                   .isEmpty()) {
            // a preprocessor line; a continued one goes on after a backslash
            while (i < n && !(source.at(i) == QLatin1Char('\n') && source.at(i - 1) != QLatin1Char('\\'))) {
                if (source.at(i) == QLatin1Char('\n'))
                    ++line;
                ++i;
            }
            --i;
            continue;
        }
        if (c == QLatin1Char('\'')) {
            int j = i + 1;
            while (j < n && source.at(j) != QLatin1Char('\''))
                j += source.at(j) == QLatin1Char('\\') ? 2 : 1;
            i = j;
            lastSignificant = c;
            lastIdent.clear();
            joinNext = false;
            continue;
        }
        if (c == QLatin1Char('"')) {
            const bool raw = i > 0 && source.at(i - 1) == QLatin1Char('R');
            int j = i + 1;
            QString body;
            if (raw) {
                const int open = source.indexOf(QLatin1Char('('), j);
                const QString close = QLatin1Char(')') + source.mid(j, open - j) + QLatin1Char('"');
                const int end = source.indexOf(close, open);
                body = source.mid(open + 1, end - open - 1);
                j = end + close.size() - 1;
            } else {
                while (j < n && source.at(j) != QLatin1Char('"'))
                    j += source.at(j) == QLatin1Char('\\') ? 2 : 1;
                body = unescape(source.mid(i + 1, j - i - 1));
            }
            const int startLine = line;
            line += source.mid(i, j - i).count(QLatin1Char('\n'));
            if (joinNext && !found.isEmpty()) {
                found.last().text += body;
            } else {
                TLiteral literal;
                literal.text = body;
                literal.line = startLine;
                for (qsizetype f = frames.size() - 1; f >= 0; --f) {
                    const QString &name = frames.at(f).name;
                    if (markers().contains(name)) {
                        literal.marked = true;
                        break;
                    }
                    if (!wrappers().contains(name)) {
                        literal.frame = name;
                        break;
                    }
                }
                found.append(literal);
            }
            i = j;
            joinNext = true;
            lastSignificant = QLatin1Char('"');
            lastIdent.clear();
            continue;
        }
        if (c.isLetterOrNumber() || c == QLatin1Char('_')) {
            int j = i;
            while (j < n && (source.at(j).isLetterOrNumber() || source.at(j) == QLatin1Char('_')))
                ++j;
            const QString ident = source.mid(i, j - i);
            // "QMessageBox::critical" keeps its class; "m_x->setText" is setText
            lastIdent = lastSignificant == QLatin1Char(':') && i >= 2 && source.at(i - 2) == QLatin1Char(':')
                                && !lastIdent.isEmpty()
                            ? lastIdent + QLatin1String("::") + ident
                            : ident;
            if (ident == QLatin1String("QCoreApplication") || ident == QLatin1String("QObject")
                || ident == QLatin1String("QApplication"))
                lastIdent = QString(); // QCoreApplication::translate is translate
            lastSignificant = QLatin1Char('a');
            joinNext = false;
            i = j - 1;
            continue;
        }
        joinNext = false;
        if (c == QLatin1Char(':') && i + 1 < n && source.at(i + 1) == QLatin1Char(':')) {
            ++i;
            lastSignificant = QLatin1Char(':');
            continue;
        }
        if (c == QLatin1Char('(')) {
            frames.append({lastIdent.isEmpty() ? QStringLiteral("(") : lastIdent});
        } else if (c == QLatin1Char('{')) {
            // an initializer list passes its items on; a block (a lambda's body) does not
            const bool block = lastSignificant == QLatin1Char(')') || lastSignificant == QLatin1Char(']')
                               || lastIdent == QLatin1String("mutable") || lastIdent == QLatin1String("const")
                               || lastIdent == QLatin1String("else") || lastSignificant == QLatin1Char(';')
                               || lastSignificant == QLatin1Char('{') || lastSignificant == QLatin1Char('}');
            frames.append({block ? QStringLiteral("{block") : QStringLiteral("{")});
        } else if ((c == QLatin1Char(')') || c == QLatin1Char('}')) && !frames.isEmpty()) {
            frames.removeLast();
        } else if (c == QLatin1Char(';')) {
            // a statement ends: no call stays open across it, except blocks and ( of for
            while (!frames.isEmpty() && frames.last().name == QLatin1String("{"))
                frames.removeLast();
        }
        lastIdent.clear();
        lastSignificant = c;
    }
    return found;
}

struct TFinding
{
    QString file;
    int line;
    QString text;
};

QList<TFinding> untranslated(const QString &file, const QString &source)
{
    QList<TFinding> findings;
    for (const TLiteral &literal : literalsOf(source))
        if (!literal.marked && sinks().contains(literal.frame) && isText(literal.text))
            findings.append({file, literal.line, literal.text});
    return findings;
}

QStringList sourceFiles()
{
    QStringList files;
    QDirIterator it(QStringLiteral(PAGELENS_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    return files;
}

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QStringList placeholders(const QString &text)
{
    static const QRegularExpression marker(QStringLiteral("%(\\d+|n)"));
    QStringList found;
    for (auto it = marker.globalMatch(text); it.hasNext();)
        found.append(it.next().captured());
    found.sort();
    found.removeDuplicates();
    return found;
}

bool hasAccelerator(QString text)
{
    text.remove(QLatin1String("&&"));
    return text.contains(QLatin1Char('&'));
}

} // namespace

class TTranslatedTextsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void scannerFindsUnwrappedTexts_data();
    void scannerFindsUnwrappedTexts();
    void everyShownTextIsTranslatable();
    void germanIsComplete();
};

void TTranslatedTextsTest::scannerFindsUnwrappedTexts_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("found");
    const QStringList none;
    QTest::newRow("label text") << "void f() { label->setText(QStringLiteral(\"Search results\")); }"
                                << QStringList{"Search results"};
    QTest::newRow("bare literal, joined") << "QLabel *l = new QLabel(\"Here you can \"\n  \"define programs\", this);"
                                          << QStringList{"Here you can define programs"};
    QTest::newRow("message box, one word") << "QMessageBox::critical(this, QStringLiteral(\"Pagelens\"),\n"
                                              "  QStringLiteral(\"Error\"));"
                                           << QStringList{"Error"};
    QTest::newRow("with arg") << "Q_EMIT message(QStringLiteral(\"Saved \\\"%1\\\"\").arg(path));"
                              << QStringList{"Saved \"%1\""};
    QTest::newRow("in a lambda")
        << "connect(a, &A::b, this, [this] { m_menu->addAction(QStringLiteral(\"Copy &path\")); });"
        << QStringList{"Copy &path"};
    QTest::newRow("list of headers") << "view->setHeaderLabels({QStringLiteral(\"Name\"), tr(\"Command line\")});"
                                     << QStringList{"Name"};
    QTest::newRow("tr") << "label->setText(tr(\"Search results\"));" << none;
    QTest::newRow("translate") << "box->setText(QCoreApplication::translate(\"TMainForm\", \"Cannot find it\"));"
                               << none;
    QTest::newRow("marked table") << "const char *t[] = {QT_TRANSLATE_NOOP(\"TKeyTable\", \"Next panel\")};\n"
                                     "item->setText(QCoreApplication::translate(\"TKeyTable\", t[0]));"
                                  << none;
    QTest::newRow("object name, key, address")
        << "addButton(QStringLiteral(\"SyncBtn\"), tr(\"Sync\"));\n"
           "ini.ReadBool(QStringLiteral(\"Common\"), QStringLiteral(\"Close On Escape\"));\n"
           "menu->addAction(QStringLiteral(\"mailto:someone\"));\n"
           "// setText(QStringLiteral(\"In a comment\"));\n"
           "/* setText(\"In a block comment\"); */"
        << none;
    QTest::newRow("lambda body is no argument")
        << "addAction(tr(\"Go\"), this, [this] { const QString k = QStringLiteral(\"Last Dir\"); use(k); });" << none;
}

void TTranslatedTextsTest::scannerFindsUnwrappedTexts()
{
    QFETCH(QString, source);
    QFETCH(QStringList, found);
    QStringList texts;
    for (const TFinding &finding : untranslated(QStringLiteral("x.cpp"), source))
        texts.append(finding.text);
    QCOMPARE(texts, found);
}

void TTranslatedTextsTest::everyShownTextIsTranslatable()
{
    const QStringList files = sourceFiles();
    QVERIFY(files.size() > 50);
    QStringList report;
    for (const QString &file : files)
        for (const TFinding &finding : untranslated(file, readText(file)))
            report.append(QStringLiteral("%1:%2: \"%3\"").arg(finding.file).arg(finding.line).arg(finding.text));
    QVERIFY2(report.isEmpty(), qPrintable(QStringLiteral("\nNot translated:\n") + report.join(QLatin1Char('\n'))));
}

void TTranslatedTextsTest::germanIsComplete()
{
    QSet<QString> literals;
    for (const QString &file : sourceFiles())
        for (const TLiteral &literal : literalsOf(readText(file)))
            literals.insert(literal.text);

    QFile ts(QStringLiteral(PAGELENS_SOURCE_DIR "/translations/pagelens_de.ts"));
    QVERIFY(ts.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&ts);
    QString context, source;
    QStringList problems;
    int messages = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("TS") || name == QLatin1String("context") || name == QLatin1String("message"))
            continue;
        if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            ++messages;
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            const QString translation = xml.readElementText();
            const QString where = context + QLatin1String(": \"") + source + QLatin1Char('"');
            if (!type.isEmpty())
                problems.append(where + QLatin1String(" is ") + type);
            else if (translation.trimmed().isEmpty())
                problems.append(where + QLatin1String(" has no translation"));
            else if (placeholders(translation) != placeholders(source))
                problems.append(where + QLatin1String(" changes the placeholders: ") + translation);
            else if (hasAccelerator(source) != hasAccelerator(translation))
                problems.append(where + QLatin1String(" loses or adds the accelerator: ") + translation);
            if (!literals.contains(source))
                problems.append(where + QLatin1String(" is no longer in the sources"));
        }
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY(messages > 300);
    QVERIFY2(problems.isEmpty(), qPrintable(QLatin1Char('\n') + problems.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TTranslatedTextsTest)
#include "tst_TranslatedTexts.moc"
