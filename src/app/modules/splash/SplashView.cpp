/*
 * Lays out the loading dots and the logo in one column and gives the controller this widget as the
 * parent for its PIN sheet. Finding the controller also builds it and starts its delay.
 */
#include "app/modules/splash/SplashView.h"

#include <QVBoxLayout>

#include "app/modules/splash/SplashController.h"
#include "app/routing/ControllerRegistry.h"
#include "ui/assets/AssetImage.h"
#include "ui/assets/AssetsImagesGen.h"
#include "ui/dialogs/LoadingUtils.h"
#include "ui/theme/Sizes.h"

SplashView::SplashView() : m_controller(findController<SplashController>())
{
    // The controller's init step has already run with no context; it is set here before the event
    // loop can deliver the timeout.
    m_controller->setContext(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Four equal stretches share the free height: of 400 spare pixels, 200 lie above the dots, 100
    // between dots and logo, and 100 below.
    column->addStretch(1); // the empty top part
    column->addStretch(1);
    // The loading dialog's round box with its dots.
    auto *dots = new ui::CustomLoadingDialog(this);
    dots->setObjectName(QStringLiteral("splashLoading"));
    column->addWidget(dots, 0, Qt::AlignHCenter);
    column->addStretch(1);
    const int logoSide = ui::Sizes::hPx(10);
    auto *logo = AssetsImagesGen::brevaneLogo.image({.height = logoSide, .width = logoSide}, this);
    logo->setObjectName(QStringLiteral("splashLogo"));
    column->addWidget(logo, 0, Qt::AlignHCenter);
    column->addStretch(1);
}
