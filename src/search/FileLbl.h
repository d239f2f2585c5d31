// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

#include <functional>

enum TDirection { drFromLeft, drFromRight };

// A label that shortens a long path with an ellipsis in its middle, keeping the
// drive (if any) and the last part, and as many parts next to one end as fit.
class TFileLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString FileName READ FileName WRITE SetFileName)
    Q_PROPERTY(QString Separator READ Separator WRITE SetSeparator)
public:
    explicit TFileLabel(QWidget *parent = nullptr);

    QString FileName() const { return m_fileName; }
    void SetFileName(const QString &name);
    QString Separator() const { return m_separator; }
    void SetSeparator(const QString &separator);
    TDirection Direction() const { return m_direction; }
    void SetDirection(TDirection direction);

    // The text shown for `fileName` in `width` pixels, widths measured by `widthOf`.
    static QString ShortenedText(const QString &fileName, const QString &separator, TDirection direction, int width,
                                 const std::function<int(const QString &)> &widthOf);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateText();

    QString m_fileName;
    QString m_separator = QStringLiteral("/");
    TDirection m_direction = drFromLeft;
};
