#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class TIniFile;

// Saved position of a dockable toolbar (section named after the toolbar).
// Loading fills only what the file says; the window applies it.
struct TToolbarPlace
{
    static constexpr int Revision = 2;
    static inline const QString FloatingDock = QStringLiteral("+");

    bool valid = false;              // the section exists with "Rev" 2
    std::optional<bool> visible;     // unset: keep the current visibility
    QString dockedTo;                // dock name, "+" floating, empty: leave it
    std::optional<int> dockRow;      // unset: keep the current row
    std::optional<int> dockPos;      // unset: keep the current position
    int floatLeft = 0;
    int floatTop = 0;

    bool floating() const { return dockedTo == FloatingDock; }
    void load(const TIniFile &ini, const QString &section = QStringLiteral("Toolbar"));
    // Writes every key; unset optionals as visible, row 0, position 0.
    void save(TIniFile &ini, const QString &section = QStringLiteral("Toolbar")) const;
};

// Saved placement of a window (section named after the window's class).
// Rectangles are the platform's: right = left + width, bottom = top + height.
struct TWindowPlacement
{
    enum TWindowState { wsNormal, wsMinimized, wsMaximized };

    int flags = 0;
    int showCmd = 1;
    std::optional<int> pixelsPerInch;
    bool hasMinMaxPos = false;
    bool hasNormPos = false;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    bool visible = true;

    // 1, 5, 9 normal; 3 maximised; 2, 6, 7 minimised; anything else normal.
    TWindowState state() const;
    static int showCmdFor(TWindowState state);   // 1, 2 or 3
    // Whether a window on a screen of that resolution takes the saved position:
    // a position exists, was saved at the same pixels per inch (or none was
    // saved), and the normal rectangle is not empty.
    bool appliesTo(int screenPixelsPerInch) const;

    void load(const TIniFile &ini, const QString &section = QStringLiteral("TMainForm"));
    void save(TIniFile &ini, const QString &section = QStringLiteral("TMainForm")) const;

    // "%d,%d,%d,%d"; false unless the text is exactly four integers.
    static bool parseFour(const QString &text, int out[4]);
};

// The main window's own settings (sections "Common", "File" and "Programs",
// and its toolbar). A plain value: the main window copies it in and out.
struct TMainSettings
{
    static inline const QString DefaultMask = QStringLiteral("*.htm;*.html;*.jpg;*.jpeg;*.jpe;*.gif;");

    // "Common"
    bool closeOnEscape = true;
    bool flatButtons = true;
    int wDiv = 156;
    int hDiv = 168;
    bool offlineMode = false;
    bool silentMode = false;
    bool sync = false;
    int charset = 1;                 // read only
    bool showHS = false;
    bool execLocalFiles = true;
    QString execExts = QStringLiteral("*.exe;*.lnk");
    bool bmView = false;
    QString mailer;
    bool phoneLinks = true;
    bool enableMonitor = false;

    // "File"
    QString lastDir;
    QString mask = DefaultMask;
    QString autoLoad;                // read only
    // Owned by the file list's settings step, which writes them; read here
    // so that one load gives the whole section.
    int sortBy = 0;
    bool invertSort = false;
    bool details = true;

    // "Programs": the "Run With" entries in list order.
    QStringList programs;

    TToolbarPlace toolbar;

    void load(const TIniFile &ini);
    // The main settings save step: toolbar, then the keys in their fixed
    // order; "Charset", "AutoLoad" and the file list's keys are not written.
    void save(TIniFile &ini) const;
};
