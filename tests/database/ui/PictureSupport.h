#pragma once
// Pictures of the database windows as a user sees them: each must show a window laid out and drawn
// (not collapsed, not one blank colour). With VELMOR_DATABASE_GRAB set to a .png path they are also
// saved beside it, with `suffix` before the extension, for a look by eye.
#include <QImage>
#include <QSet>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>

namespace DatabaseTest {

inline void ExpectDrawnWindow(QWidget& window, const QString& suffix) {
    const QImage image = window.grab().toImage();
    ASSERT_FALSE(image.isNull()) << suffix.toStdString();
    EXPECT_GE(image.width(), 300) << suffix.toStdString();
    EXPECT_GE(image.height(), 150) << suffix.toStdString();
    // Frames, texts and controls give many colours; a window that drew nothing gives one or two.
    QSet<QRgb> colours;
    for (int y = 0; y < image.height() && colours.size() < 16; y += 3)
        for (int x = 0; x < image.width() && colours.size() < 16; x += 3)
            colours.insert(image.pixel(x, y));
    EXPECT_GE(colours.size(), 16) << suffix.toStdString();
    if (const char* target = std::getenv("VELMOR_DATABASE_GRAB"))
        image.save(QString::fromLocal8Bit(target).replace(".png", suffix + ".png"));
}

}  // namespace DatabaseTest
