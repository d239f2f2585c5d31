// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/LinkText.h"

#include <QTest>

class TLinkTextTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void visibleText_data();
    void visibleText();
    void mailtoWithoutAttachments_data();
    void mailtoWithoutAttachments();
};

void TLinkTextTest::visibleText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain path") << "/docs/a b#1.htm"
                                << "/docs/a b#1.htm";
    QTest::newRow("right-to-left override") << QStringLiteral("/d/evil\u202Elmth.sh") << "/d/evil\\u202Elmth.sh";
    QTest::newRow("every embedding and override")
        << QStringLiteral("\u202A\u202B\u202C\u202D\u202E") << "\\u202A\\u202B\\u202C\\u202D\\u202E";
    QTest::newRow("isolates") << QStringLiteral("a\u2066b\u2067c\u2068d\u2069") << "a\\u2066b\\u2067c\\u2068d\\u2069";
    QTest::newRow("marks") << QStringLiteral("\u200E\u200F\u061C") << "\\u200E\\u200F\\u061C";
    QTest::newRow("line break and tab") << "a\nb\tc\r"
                                        << "a\\u000Ab\\u0009c\\u000D";
    QTest::newRow("nul, escape, delete, C1")
        << QStringLiteral("a") + QChar(0) + QStringLiteral("\x1b\x7f\u0085") << "a\\u0000\\u001B\\u007F\\u0085";
    QTest::newRow("line and paragraph separators") << QStringLiteral("a\u2028b\u2029") << "a\\u2028b\\u2029";
    QTest::newRow("right-to-left text itself stays")
        << QStringLiteral("\u05E9\u05DC\u05D5\u05DD.htm") << QStringLiteral("\u05E9\u05DC\u05D5\u05DD.htm");
    QTest::newRow("beyond the basic plane stays")
        << QStringLiteral("\U0001F600.htm") << QStringLiteral("\U0001F600.htm");
    QTest::newRow("zero width joiner stays") << QStringLiteral("a\u200Db") << QStringLiteral("a\u200Db");
}

void TLinkTextTest::visibleText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(VisibleText(text), shown);
}

void TLinkTextTest::mailtoWithoutAttachments_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("sent");
    QTest::newRow("plain address") << "mailto:jo@example.org"
                                   << "mailto:jo@example.org";
    QTest::newRow("subject and body stay") << "mailto:jo@example.org?subject=Hi%20there&body=a%26b"
                                           << "mailto:jo@example.org?subject=Hi%20there&body=a%26b";
    QTest::newRow("attach alone") << "mailto:x?attach=/root/.ssh/id_rsa"
                                  << "mailto:x";
    QTest::newRow("attachment among others") << "mailto:x?subject=s&attachment=file:///etc/passwd&body=b"
                                             << "mailto:x?subject=s&body=b";
    QTest::newRow("upper case") << "mailto:x?ATTACH=/a&Attachment=/b&cc=y"
                                << "mailto:x?cc=y";
    QTest::newRow("escaped name") << "mailto:x?%61ttach=/a&attach%6D%65nt=/b&to=z"
                                  << "mailto:x?to=z";
    QTest::newRow("escaped twice") << "mailto:x?%2561ttach=/a"
                                   << "mailto:x";
    QTest::newRow("escaped equals sign") << "mailto:x?attach%3D/a&subject=s"
                                         << "mailto:x?subject=s";
    QTest::newRow("escaped ampersand inside a field") << "mailto:x?subject=s%26attach=/a"
                                                      << "mailto:x";
    QTest::newRow("escaped question mark") << "mailto:x%3Fattach=/a"
                                           << "mailto:x";
    QTest::newRow("blanks around the name") << "mailto:x?%20attach%20=/a&body=b"
                                            << "mailto:x?body=b";
    QTest::newRow("no value") << "mailto:x?attach&body=b"
                              << "mailto:x?body=b";
    QTest::newRow("a field that only begins so stays") << "mailto:x?attachments=1&attached=2"
                                                       << "mailto:x?attachments=1&attached=2";
    QTest::newRow("upper-case scheme") << "MAILTO:x?Attach=/a"
                                       << "MAILTO:x";
    QTest::newRow("no address, only fields") << "mailto:?to=x&attach=/a"
                                             << "mailto:?to=x";
    QTest::newRow("another scheme is left alone") << "http://x/?attach=/a"
                                                  << "http://x/?attach=/a";
}

void TLinkTextTest::mailtoWithoutAttachments()
{
    QFETCH(QString, address);
    QFETCH(QString, sent);
    QCOMPARE(MailtoWithoutAttachments(address), sent);
}

QTEST_GUILESS_MAIN(TLinkTextTest)
#include "tst_LinkText.moc"
