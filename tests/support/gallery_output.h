#pragma once

// Where the screen tests save their pictures: ZIDUREZ_GALLERY_DIR when set, else "gallery" beside
// the test executable (see docs/gallery.md).

#include "app/ui/mv_plain_label.h"
#include "app/ui/zidurez_palette.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPalette>
#include <QTest>
#include <QWidget>

namespace zidurez::test {

inline QString galleryDir()
{
    const QByteArray custom = qgetenv("ZIDUREZ_GALLERY_DIR");
    const QString dir = custom.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/gallery")
                                         : QString::fromLocal8Bit(custom);
    QDir().mkpath(dir);
    return dir;
}

// Saves the widget as "<name>.png" in the gallery folder.
inline void saveToGallery(QWidget *widget, const QString &name)
{
    const QImage image = widget->grab().toImage();
    QVERIFY(!image.isNull());
    QVERIFY(image.save(QDir(galleryDir()).filePath(name + QStringLiteral(".png")), "PNG"));
}

// A page over the whole of `root`, filled with `fill` and shown, for pictures of widgets that have
// no page of their own.
inline QWidget *galleryPage(QWidget *root, const QColor &fill)
{
    auto *page = new QWidget(root);
    page->setGeometry(root->rect());
    // A fill of the palette in force keeps to the palette through a change of theme.
    page->setAutoFillBackground(true);
    mvFollowInk(page, QPalette::Window, fill);
    page->show();
    return page;
}

} // namespace zidurez::test
