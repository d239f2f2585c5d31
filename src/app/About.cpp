// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/About.h"

#include "framework/Icons.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace {

// The product name in silver over a strip that fades from black to silver;
// on displays of fewer than 16 bits per pixel no strip, and the name in black.
class TProductStrip : public QWidget
{
public:
    explicit TProductStrip(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("ProductName"));
        setAccessibleName(QStringLiteral("Pagelens"));
        QFont f = font();
        f.setPointSizeF(f.pointSizeF() * 2);
        f.setBold(true);
        setFont(f);
    }

    bool richColour() const
    {
        const QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen();
        return !s || s->depth() >= 16;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QColor silver(0xC0, 0xC0, 0xC0);
        if (richColour()) {
            constexpr int steps = 255;
            for (int i = 0; i < steps; ++i) {
                const int x0 = width() * i / steps, x1 = width() * (i + 1) / steps;
                const int c = 0xC0 * i / (steps - 1);
                p.fillRect(x0, 0, x1 - x0, height(), QColor(c, c, c));
            }
            p.setPen(silver);
        } else {
            p.setPen(Qt::black);
        }
        p.drawText(rect().adjusted(8, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Pagelens"));
    }
};

} // namespace

QString TAboutBox::VersionText()
{
    return tr("Version %1").arg(QStringLiteral(PAGELENS_VERSION));
}

TAboutBox::TAboutBox(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(tr("About"));
    setFixedSize(329, 230);

    ProgramIcon = new QLabel(this);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(16, 16, 32, 32);
    ProgramIcon->setPixmap(PagelensResourceIcon(QStringLiteral("pagelens")).pixmap(QSize(32, 32), devicePixelRatioF()));
    ProgramIcon->setAccessibleName(tr("Pagelens icon"));

    ProductName = new TProductStrip(this);
    ProductName->setGeometry(64, 16, 249, 40);

    Version = new QLabel(VersionText(), this);
    Version->setObjectName(QStringLiteral("Version"));
    Version->setGeometry(64, 68, 249, 20);

    Comments = new QLabel(tr("A viewer for local web documents, with a file browser beside it."), this);
    Comments->setObjectName(QStringLiteral("Comments"));
    Comments->setWordWrap(true);
    Comments->setGeometry(16, 100, 297, 56);

    auto *rule = new QFrame(this);
    rule->setObjectName(QStringLiteral("Bevel"));
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setGeometry(16, 164, 297, 2);

    OKButton = new QPushButton(tr("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setAccessibleName(tr("OK"));
    OKButton->setDefault(true);
    OKButton->setGeometry((329 - 90) / 2, 184, 90, 30);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept); // Escape rejects: same end
    OKButton->setFocus();

    setAccessibleDescription(tr("Pagelens %1").arg(VersionText()));
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
}
