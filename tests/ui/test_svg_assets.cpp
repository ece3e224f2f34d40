// Every vector-picture handle resolves to a readable 24 x 24 picture, and a
// contact sheet of all of them is written to build/renders/icons.png.
#include <QDir>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QSvgRenderer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <set>

#include "UiFixture.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/assets/SvgIcon.h"

namespace {

// The file name is written out because it cannot always be derived from the handle's name:
// deleteIcon belongs to "delete".
struct Handle
{
    SvgGenImage image;
    const char *file;
};

const std::vector<Handle> &svgHandles()
{
    using A = AssetsImagesGen;
    // Built once, on the first call, and shared by both tests. A new picture needs a row here and
    // a higher count in the test below, or the comparison with the bundle fails.
    static const std::vector<Handle> handles{
        {A::about, "about"},
        {A::activeRouter, "active_router"},
        {A::add, "add"},
        {A::addAccount, "add_account"},
        {A::arrowDown, "arrow_down"},
        {A::arrowDownTilt, "arrow_down_tilt"},
        {A::arrowLeftTilt, "arrow_left_tilt"},
        {A::arrowNext, "arrow_next"},
        {A::arrowPrev, "arrow_prev"},
        {A::arrowUp, "arrow_up"},
        {A::arrowUpDown, "arrow_up_down"},
        {A::arrowUpTilt, "arrow_up_tilt"},
        {A::backspace, "backspace"},
        {A::buyNft, "buy_nft"},
        {A::cancelNft, "cancel_nft"},
        {A::checkCircle, "check_circle"},
        {A::claimReward, "claim_reward"},
        {A::clear, "clear"},
        {A::closeCircle, "close_circle"},
        {A::convert, "convert"},
        {A::copy, "copy"},
        {A::deleteIcon, "delete"},
        {A::discord, "discord"},
        {A::duration, "duration"},
        {A::exclamationCircle, "exclamation_circle"},
        {A::exclamationTriangle, "exclamation_triangle"},
        {A::helpCircle, "help_circle"},
        {A::imageOff, "image_off"},
        {A::inactiveRouter, "inactive_router"},
        {A::infoCircle, "info_circle"},
        {A::inviteLink, "invite_link"},
        {A::lock, "lock"},
        {A::medium, "medium"},
        {A::newAccount, "new_account"},
        {A::nft, "nft"},
        {A::node, "node"},
        {A::openInNew, "open_in_new"},
        {A::paste, "paste"},
        {A::planOnSurface, "plan_on_surface"},
        {A::power, "power"},
        {A::refreshTilt, "refresh_tilt"},
        {A::sellNft, "sell_nft"},
        {A::sendNft, "send_nft"},
        {A::setting, "setting"},
        {A::srp, "srp"},
        {A::telegram, "telegram"},
        {A::transferIndicator, "transfer_indicator"},
        {A::trialIcon, "trial_icon"},
        {A::verified, "verified"},
        {A::vertThreeDot, "vert_three_dot"},
        {A::x, "x"},
        {A::xmarkTilt, "xmark_tilt"},
    };
    return handles;
}

// Looks for one pixel that is not fully transparent; colour plays no part, so a black drawing
// counts. A null pixmap gives an image of size 0, the loops do not run and the answer is false.
bool drawsSomething(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

} // namespace

TEST(SvgAssets, EveryHandleResolvesToAPicture)
{
    std::set<QString> named;
    for (const Handle &h : svgHandles()) {
        const QString file = QString::fromLatin1(h.file);
        SCOPED_TRACE(h.file);
        // A set drops repeats, so two rows naming the same file leave fewer than 52 entries and
        // the size check below catches it.
        named.insert(file + QStringLiteral(".svg"));
        EXPECT_EQ(h.image.path(), QStringLiteral("assets/svgs/") + file + QStringLiteral(".svg"));
        QSvgRenderer renderer(h.image.resource());
        // Stops the whole test at the first unreadable picture, because the sizes checked next
        // mean nothing without a loaded file. The trace names the row that failed.
        ASSERT_TRUE(renderer.isValid());
        EXPECT_EQ(renderer.defaultSize(), QSize(24, 24));
        // Checked apart from the default size, since an SVG's own width and height can differ from
        // the view box its shapes are drawn in.
        EXPECT_EQ(renderer.viewBoxF(), QRectF(0, 0, 24, 24));
        EXPECT_TRUE(drawsSomething(ui::renderSvg(h.image.resource(), QSize(24, 24))));
    }
    EXPECT_EQ(named.size(), 52u);

    // No picture in the bundle without a handle.
    const QStringList files = QDir(QStringLiteral(":/assets/svgs")).entryList(QDir::Files);
    // Comparing whole sets works both ways: a bundled file without a row fails, and so does a row
    // without a file. It also makes the order of the directory listing irrelevant.
    EXPECT_EQ(std::set<QString>(files.begin(), files.end()), named);
}

TEST(SvgAssets, ContactSheet)
{
    // Lives on the stack, and the cells created with `new` are its children, so they are deleted
    // with it at the end of the test.
    QWidget page;
    page.setAutoFillBackground(true);
    page.setStyleSheet(QStringLiteral("background: #0d0d0d;"));
    auto *grid = new QGridLayout(&page);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setSpacing(10);
    constexpr int kColumns = 8;
    int i = 0;
    for (const Handle &h : svgHandles()) {
        auto *cell = new QWidget(&page);
        auto *column = new QVBoxLayout(cell);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        // Designated initialisers must follow the order in which the members are declared, so
        // height has to stay before width.
        column->addWidget(h.image.svg({.height = 40, .width = 40}), 0, Qt::AlignHCenter);
        auto *name = new QLabel(QString::fromLatin1(h.file), cell);
        name->setStyleSheet(QStringLiteral("color: #888787; font-size: 10px;"));
        column->addWidget(name, 0, Qt::AlignHCenter);
        // Fills the rows from left to right: the last of the 52 pictures has i = 51 and lands in
        // row 6, column 3.
        grid->addWidget(cell, i / kColumns, i % kColumns);
        ++i;
    }
    // The sheet is at least 900 wide; the 0 leaves the height to the layout's own hint.
    page.resize(page.sizeHint().expandedTo(QSize(900, 0)));
    // Nothing is asserted about the sheet; it is there to be looked at.
    saveRender(page, QStringLiteral("icons"));
}
