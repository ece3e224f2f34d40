/*
 * Gathers compile-time handles that pair a typed wrapper with a bundle path, so code picks a
 * picture by member and gets a widget or pixmap from the wrapper's methods. Creating a handle
 * stores just a pointer to a string literal; no file is opened until a widget or pixmap is asked
 * for. The wrapper type decides how the asset is shown: animations are painted by code chosen from
 * the file name, raster images load as pixmaps, and SVG files are rendered at the wanted size.
 */
#pragma once
// One handle per asset file, named after the file in lower camel case
// ("arrow_up.svg" -> arrowUp). "delete" is a C++ keyword, so that one is
// deleteIcon.
#include "ui/assets/AssetGen.h"

// Static constexpr members are implicitly inline since C++17, so many sources can include this
// without separate definitions. The compiler does not check the paths: a misspelt picture path
// still builds and shows as an empty box, 24 x 24 when no size is given.
struct AssetsImagesGen
{
    // Vector animations.
    static constexpr LottieGenAnim error{"assets/anims/error.json"};
    static constexpr LottieGenAnim loading{"assets/anims/loading.json"};
    // name() cuts this path down to "no_data", the string PaintedAnimation compares with. Renaming
    // the file without changing that comparison would bring up the wave dots instead, as they are
    // the fallback.
    static constexpr LottieGenAnim noData{"assets/anims/no_data.json"};
    static constexpr LottieGenAnim onTransaction{"assets/anims/on_transaction.json"};
    // The default options repeat, so the circle and tick would start again after each cycle; pass
    // repeat = false to stop on the finished tick.
    static constexpr LottieGenAnim transactionDone{"assets/anims/transaction_done.json"};
    static constexpr LottieGenAnim waveDot{"assets/anims/wave_dot.json"};

    // Raster images.
    static constexpr AssetGenImage brevaneLogo{"assets/imgs/brevane_logo.png"};
    static constexpr AssetGenImage logoWhite{"assets/imgs/logo_white.png"};
    static constexpr AssetGenImage slider{"assets/imgs/slider.png"};
    // Qt decodes ICO through an image format plugin, so the pixmap comes out null when that plugin
    // is not deployed.
    static constexpr AssetGenImage appIcon{"assets/imgs/app_icon.ico"};

    // Vector pictures.
    static constexpr SvgGenImage about{"assets/svgs/about.svg"};
    static constexpr SvgGenImage activeRouter{"assets/svgs/active_router.svg"};
    // With a colorFilter just the alpha of the drawing survives; leave it out where the file's own
    // colours matter.
    static constexpr SvgGenImage add{"assets/svgs/add.svg"};
    static constexpr SvgGenImage addAccount{"assets/svgs/add_account.svg"};
    static constexpr SvgGenImage arrowDown{"assets/svgs/arrow_down.svg"};
    static constexpr SvgGenImage arrowDownTilt{"assets/svgs/arrow_down_tilt.svg"};
    static constexpr SvgGenImage arrowLeftTilt{"assets/svgs/arrow_left_tilt.svg"};
    static constexpr SvgGenImage arrowNext{"assets/svgs/arrow_next.svg"};
    static constexpr SvgGenImage arrowPrev{"assets/svgs/arrow_prev.svg"};
    static constexpr SvgGenImage arrowUp{"assets/svgs/arrow_up.svg"};
    static constexpr SvgGenImage arrowUpDown{"assets/svgs/arrow_up_down.svg"};
    static constexpr SvgGenImage arrowUpTilt{"assets/svgs/arrow_up_tilt.svg"};
    static constexpr SvgGenImage backspace{"assets/svgs/backspace.svg"};
    static constexpr SvgGenImage buyNft{"assets/svgs/buy_nft.svg"};
    static constexpr SvgGenImage cancelNft{"assets/svgs/cancel_nft.svg"};
    static constexpr SvgGenImage checkCircle{"assets/svgs/check_circle.svg"};
    static constexpr SvgGenImage claimReward{"assets/svgs/claim_reward.svg"};
    static constexpr SvgGenImage clear{"assets/svgs/clear.svg"};
    static constexpr SvgGenImage closeCircle{"assets/svgs/close_circle.svg"};
    static constexpr SvgGenImage convert{"assets/svgs/convert.svg"};
    static constexpr SvgGenImage copy{"assets/svgs/copy.svg"};
    static constexpr SvgGenImage deleteIcon{"assets/svgs/delete.svg"};
    static constexpr SvgGenImage discord{"assets/svgs/discord.svg"};
    static constexpr SvgGenImage duration{"assets/svgs/duration.svg"};
    static constexpr SvgGenImage exclamationCircle{"assets/svgs/exclamation_circle.svg"};
    static constexpr SvgGenImage exclamationTriangle{"assets/svgs/exclamation_triangle.svg"};
    static constexpr SvgGenImage helpCircle{"assets/svgs/help_circle.svg"};
    static constexpr SvgGenImage imageOff{"assets/svgs/image_off.svg"};
    static constexpr SvgGenImage inactiveRouter{"assets/svgs/inactive_router.svg"};
    static constexpr SvgGenImage infoCircle{"assets/svgs/info_circle.svg"};
    static constexpr SvgGenImage inviteLink{"assets/svgs/invite_link.svg"};
    static constexpr SvgGenImage lock{"assets/svgs/lock.svg"};
    static constexpr SvgGenImage medium{"assets/svgs/medium.svg"};
    static constexpr SvgGenImage newAccount{"assets/svgs/new_account.svg"};
    static constexpr SvgGenImage nft{"assets/svgs/nft.svg"};
    static constexpr SvgGenImage node{"assets/svgs/node.svg"};
    static constexpr SvgGenImage openInNew{"assets/svgs/open_in_new.svg"};
    static constexpr SvgGenImage paste{"assets/svgs/paste.svg"};
    static constexpr SvgGenImage planOnSurface{"assets/svgs/plan_on_surface.svg"};
    static constexpr SvgGenImage power{"assets/svgs/power.svg"};
    static constexpr SvgGenImage refreshTilt{"assets/svgs/refresh_tilt.svg"};
    static constexpr SvgGenImage sellNft{"assets/svgs/sell_nft.svg"};
    static constexpr SvgGenImage sendNft{"assets/svgs/send_nft.svg"};
    static constexpr SvgGenImage setting{"assets/svgs/setting.svg"};
    static constexpr SvgGenImage srp{"assets/svgs/srp.svg"};
    static constexpr SvgGenImage telegram{"assets/svgs/telegram.svg"};
    static constexpr SvgGenImage transferIndicator{"assets/svgs/transfer_indicator.svg"};
    static constexpr SvgGenImage trialIcon{"assets/svgs/trial_icon.svg"};
    static constexpr SvgGenImage verified{"assets/svgs/verified.svg"};
    static constexpr SvgGenImage vertThreeDot{"assets/svgs/vert_three_dot.svg"};
    static constexpr SvgGenImage x{"assets/svgs/x.svg"};
    static constexpr SvgGenImage xmarkTilt{"assets/svgs/xmark_tilt.svg"};
};
