// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A list box of paths, each drawn with a picture from an image list: the
// bookmark panel and the Configure bookmarks dialog use it.

#include <QIcon>
#include <QList>
#include <QListWidget>

class TzBmpListBox : public QListWidget
{
    Q_OBJECT
    Q_PROPERTY(int BitmapWidth READ BitmapWidth WRITE SetBitmapWidth)
    Q_PROPERTY(int Offset READ Offset WRITE SetOffset)

public:
    enum { ImageIndexRole = Qt::UserRole + 1 };

    explicit TzBmpListBox(QWidget *parent = nullptr);

    int BitmapWidth() const { return m_bitmapWidth; }
    void SetBitmapWidth(int width);
    int Offset() const { return m_offset; }
    void SetOffset(int offset);
    QList<QIcon> Images() const { return m_images; }
    void SetImages(const QList<QIcon> &images);

    // The text is shown elided in the middle when long; the tooltip is the whole text.
    QListWidgetItem *AddItem(const QString &text, int imageIndex);
    int ImageIndex(int row) const;
    QStringList Texts() const;

Q_SIGNALS:
    // Double click or Enter on an item.
    void ItemOpened(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    int m_bitmapWidth = 16;
    int m_offset = 4;
    QList<QIcon> m_images;
};
