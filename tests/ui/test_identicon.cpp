/*
 * Checks the generated avatar at each stage. A seed string becomes a number, the number picks
 * shapes and colours for the tiles, and the tiles are rendered into an image. The tests share one
 * address and a two-colour palette, and they compare whole images, single pixels or the
 * intermediate lists, depending on the stage.
 */
#include <gtest/gtest.h>

#include "ui/avatar/AvatarGenerator.h"

namespace {
const QList<QColor> kColors{QColor::fromRgba(0xFFFF7425), Qt::white};
const QString kIdenticonAddress = QStringLiteral("0x9858effd232b4033e47d90003d41ec34ecaeda94");
} // namespace

TEST(Identicon, SeedNumberIsTheCodeUnitSumAfterABlank)
{
    // An empty seed still counts the blank, so the sum starts at 32 and not at zero.
    EXPECT_EQ(ui::TileLogic(QString()).seedToInt(), 32);
    EXPECT_EQ(ui::TileLogic(QStringLiteral("ab")).seedToInt(), 32 + 97 + 98);
    // One UTF-16 unit, 0xE9 = 233, gives 265; summing the two UTF-8 bytes would give a different
    // number.
    EXPECT_EQ(ui::TileLogic(QStringLiteral("é")).seedToInt(), 32 + 0xE9);
}

TEST(Identicon, SameSeedSamePicture)
{
    const QList<int> shapes = ui::AvatarGenerator::tileShapes(kIdenticonAddress);
    ASSERT_EQ(shapes.size(), 4);
    for (int s : shapes)
        EXPECT_TRUE(s >= 0 && s <= 4);
    // Pinned so a change of generator or draw is noticed: pictures must not
    // change from run to run.
    EXPECT_EQ(shapes, (QList<int>{0, 4, 1, 4}));
    EXPECT_EQ(ui::AvatarGenerator::picture(kIdenticonAddress, kColors, 80),
              ui::AvatarGenerator::picture(kIdenticonAddress, kColors, 80));

    // Same characters in another order: same sum, same picture.
    EXPECT_EQ(ui::AvatarGenerator::picture(QStringLiteral("0xab12"), kColors, 40),
              ui::AvatarGenerator::picture(QStringLiteral("0x21ba"), kColors, 40));
}

TEST(Identicon, PictureIsMirroredBothWays)
{
    for (const QString &seed :
         {kIdenticonAddress, QString(), QStringLiteral("0x0000000000000000000000000000000000000001")}) {
        const QImage image = ui::AvatarGenerator::picture(seed, kColors, 80);
        ASSERT_EQ(image.size(), QSize(80, 80));
        // QImage equality compares pixels, so even a one-pixel asymmetry, such as an unevenly
        // smoothed edge, fails here.
        EXPECT_EQ(image, image.mirrored(true, false)) << seed.toStdString();
        EXPECT_EQ(image, image.mirrored(false, true)) << seed.toStdString();
    }
}

TEST(Identicon, OneColourPaintsEveryTile)
{
    const QColor only = QColor::fromRgba(0xFF3B82F6);
    for (const QColor &c : ui::AvatarGenerator::tileColors(kIdenticonAddress, {only}))
        EXPECT_EQ(c, only);
    const QImage image = ui::AvatarGenerator::picture(kIdenticonAddress, {only}, 80);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor px = image.pixelColor(x, y);
            // Partly transparent pixels are skipped, because their colour channels lose precision
            // at low alpha.
            if (px.alpha() == 255) { // edges blend, so allow rounding
                ASSERT_NEAR(px.red(), only.red(), 2);
                ASSERT_NEAR(px.green(), only.green(), 2);
                ASSERT_NEAR(px.blue(), only.blue(), 2);
            }
        }
}

TEST(Identicon, ShapesHaveTheirCornerRadii)
{
    const auto all = ui::shapeRadii(ui::Shape::roundedCornerAll);
    EXPECT_EQ(all.topLeft + all.topRight + all.bottomLeft + all.bottomRight, 80);
    const auto tl = ui::shapeRadii(ui::Shape::roundedCornerTopLeft);
    EXPECT_EQ(tl.topLeft, 20);
    EXPECT_EQ(tl.topRight + tl.bottomLeft + tl.bottomRight, 0);

    // A tile drawn alone: the disc leaves its corners empty; a quarter disc
    // leaves only the rounded corner empty.
    auto tile = [](int shape) { return ui::ShapeGrid(1, 1, {Qt::red}, {shape}).render(20); };
    // In the 20-pixel quarter disc the arc is centred on the bottom right corner. The centre of
    // pixel (18, 1) lies about 18.6 from it, inside radius 20, while that of (1, 1) lies about 26
    // away and stays empty.
    const QImage disc = tile(4), quarter = tile(0);
    EXPECT_EQ(disc.pixelColor(1, 1).alpha(), 0);
    EXPECT_EQ(disc.pixelColor(10, 10).alpha(), 255);
    EXPECT_EQ(quarter.pixelColor(1, 1).alpha(), 0);
    EXPECT_EQ(quarter.pixelColor(18, 1).alpha(), 255);
    EXPECT_EQ(quarter.pixelColor(1, 18).alpha(), 255);
    EXPECT_EQ(quarter.pixelColor(18, 18).alpha(), 255);
}
