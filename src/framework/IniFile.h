// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The ini object of one load or save step: reads the file once, answers and
// changes values in memory, and replaces the file once, atomically, in
// UpdateFile(). Lines it does not own (comments, junk, other sections and keys)
// keep their bytes through every write.
class TIniFile
{
public:
    static constexpr int StringLimit = 1023;                             // characters a string read returns
    static constexpr int KeyListLimit = 8191;                            // characters of a section's key list
    static constexpr qsizetype SizeLimit = qsizetype(128) * 1024 * 1024; // bytes of a file that is read

    explicit TIniFile(const QString &path);

    QString FileName() const { return m_path; }
    bool FileExists() const { return m_exists; }
    // Set when the file exists but could not be read (a folder, no permission,
    // no regular file, beyond SizeLimit); its text is then never replaced.
    QString ReadError() const { return m_readError; }

    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    // The value as the file holds it, not cut at StringLimit: for a list that
    // keeps a value too long to read aside instead of saving it back cut.
    QString ReadWholeString(const QString &section, const QString &key, const QString &def) const;
    int ReadInteger(const QString &section, const QString &key, int def) const;
    bool ReadBool(const QString &section, const QString &key, bool def) const;
    // Keys of a section in file order (the first of duplicate keys only).
    QStringList ReadSection(const QString &section) const;
    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;

    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value);
    void EraseSection(const QString &section);
    void DeleteKey(const QString &section, const QString &key);

    bool Modified() const { return m_modified; }
    // Replaces the file with the text in memory (a temporary file renamed over
    // it). On failure *error is "Unable to write to <path>" and the old file is whole.
    bool UpdateFile(QString *error = nullptr);

    // The text the file would get, for tests and for UpdateFile.
    QByteArray Text() const;

    // Integer rules of the settings file: "$1F" and "0x1F" are hexadecimal,
    // anything that is not a whole number gives def.
    static int ParseInteger(const QString &text, int def);
    // Cuts text at `limit` characters without splitting a surrogate pair.
    static QString CutToLimit(const QString &text, int limit = StringLimit);

private:
    struct Line
    {
        QByteArray raw;      // the line as stored, without its line end
        QString key;         // trimmed key, empty when the line is no key line
        int valueStart = -1; // byte offset of the value in raw
        QByteArray eol;      // its own line end as read; empty: the file's usual one
    };
    struct Section
    {
        QString name; // empty for lines before the first header
        bool hasHeader = false;
        QList<Line> lines;
    };

    const Section *findSection(const QString &name) const;
    Section *findSection(const QString &name);
    const Line *findLine(const QString &section, const QString &key) const;
    static QString valueOf(const Line &line);

    QString m_path;
    bool m_exists = false;
    QString m_readError;
    QByteArray m_eol = "\n";
    bool m_endsWithEol = true;
    bool m_bom = false;
    bool m_modified = false;
    QList<Section> m_sections;
};
