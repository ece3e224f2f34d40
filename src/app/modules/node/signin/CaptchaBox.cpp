/*
 * Shows a captcha's progress and result in one fixed-size stack of four pages, with a refresh
 * button beside it. The constructor builds the pages once, and show() then only fills one and
 * switches to it. The box requests nothing itself: a click on refresh runs the callback it was
 * given, and the owner calls show() again with the new state.
 */
#include "app/modules/node/signin/CaptchaBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QStackedWidget>

#include "ui/assets/AssetsImagesGen.h"
#include "ui/dialogs/Flickr.h"
#include "ui/theme/Sizes.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/IconButton.h"
#include "ui/widgets/TextLabel.h"

namespace node_signin {

namespace {
// These values are stack indexes: they must keep the order of the addWidget() calls in the
// constructor and of the names in state().
enum Page { Loading, Image, Error, None };

QSize boxSize()
{
    // Sized as a share of the recorded window size: 1000 by 800 gives a box of 360 by 64.
    const QSize window = ui::Sizes::recorded();
    return {qRound(window.width() * 0.36), qRound(window.height() * 0.08)};
}
} // namespace

CaptchaBox::CaptchaBox(std::function<void()> onRefresh, QWidget *parent) : QWidget(parent)
{
    const auto &t = brevane_theme::theme();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    m_stack->setFixedSize(boxSize());

    auto *spinnerPage = new QWidget(m_stack);
    auto *spinnerLayout = new QHBoxLayout(spinnerPage);
    spinnerLayout->addWidget(new ui::Flickr(24, spinnerPage), 0, Qt::AlignLeft | Qt::AlignVCenter);
    m_stack->addWidget(spinnerPage);

    m_image = new QLabel(m_stack);
    m_image->setObjectName(QStringLiteral("captchaImage"));
    m_image->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_image->setStyleSheet(QStringLiteral("border-radius: 6px;"));
    m_stack->addWidget(m_image);

    m_error = ui::textLabel(QString(), t.text(brevane_theme::TextRole::bodySmall), m_stack);
    m_error->setObjectName(QStringLiteral("captchaError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setStyleSheet(QStringLiteral("color: %1; border: 1px solid %2; border-radius: 6px;")
                               .arg(t.colorScheme.onSurface.name(), t.colorScheme.error.name()));
    m_stack->addWidget(m_error);
    // The blank page for None lets the box keep its place when there is neither a picture nor an
    // error.
    m_stack->addWidget(new QWidget(m_stack));
    row->addWidget(m_stack, 0, Qt::AlignLeft);
    row->addStretch(1);

    auto *refresh = new ui::IconButton(AssetsImagesGen::refreshTilt.resource(), 24, t.colorScheme.primary, this);
    refresh->setObjectName(QStringLiteral("captchaRefresh"));
    // The callback is copied into the handler and called unchecked, so it must not be empty.
    connect(refresh, &QAbstractButton::clicked, this, [onRefresh] { onRefresh(); });
    m_refresh = refresh;
    row->addWidget(refresh, 0, Qt::AlignVCenter);
}

void CaptchaBox::show(bool loaded, const std::optional<QByteArray> &image, const QString &error)
{
    if (!loaded) {
        m_stack->setCurrentIndex(Loading);
        return;
    }
    QPixmap picture;
    // Bytes that do not decode as a picture count as no image and fall through to the error text
    // or the blank page.
    if (image && picture.loadFromData(*image)) {
        // Scaled to fit whole: in a 360 by 64 box, a 200 by 50 picture grows by 1.28 to 256 by 64.
        m_image->setPixmap(picture.scaled(m_stack->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        m_stack->setCurrentIndex(Image);
    } else if (!error.isEmpty()) {
        m_error->setText(error);
        m_stack->setCurrentIndex(Error);
    } else {
        m_stack->setCurrentIndex(None);
    }
}

QString CaptchaBox::state() const
{
    static const QString names[] = {QStringLiteral("loading"), QStringLiteral("image"), QStringLiteral("error"),
                                    QStringLiteral("none")};
    return names[m_stack->currentIndex()];
}

} // namespace node_signin
