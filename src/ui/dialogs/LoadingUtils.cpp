#include "ui/dialogs/LoadingUtils.h"

#include <QPainter>
#include <QVBoxLayout>

#include "core/common/Log.h"
#include "ui/dialogs/Flickr.h"
#include "ui/overlay/OverlayHost.h"
#include "ui/theme/ThemeData.h"

LoadingUtils loadingUtils;

namespace ui {

namespace {
constexpr int kBoxSide = 84;
constexpr int kDotsSide = 40;
} // namespace

CustomLoadingDialog::CustomLoadingDialog(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Flickr(kDotsSide, this), 0, Qt::AlignCenter);
    setFixedSize(sizeHint());
}

QSize CustomLoadingDialog::sizeHint() const
{
    return {kBoxSide, kBoxSide};
}

void CustomLoadingDialog::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(brevane_theme::theme().colorScheme.surface);
    p.drawEllipse(rect());
}

} // namespace ui

ui::OverlayEntry *LoadingUtils::showLoadingDialog()
{
    ui::OverlayHost *host = ui::OverlayHost::primary();
    if (!host) {
        Log::write(QStringLiteral("Loading :: no window to show the loading dialog on"));
        return nullptr;
    }
    ui::OverlayOptions overlay;
    overlay.kind = ui::OverlayKind::Loading;
    return host->push(new ui::CustomLoadingDialog, overlay);
}

void LoadingUtils::hide()
{
    if (ui::OverlayHost *host = ui::OverlayHost::primary())
        host->navigateBack();
}
