#pragma once
// A themed 1000 x 600 window with its overlay stack, a button at the top
// centre (under where toasts appear) and some page content, transitions
// switched off. Helpers click through the real window so routing, barriers
// and pass-through behave as for a user.
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

#include "support/TaskRunner.h"
#include "ui/overlay/OverlayHost.h"
#include "ui/theme/AppStyle.h"
#include "ui/toast/BrevaneToast.h"

// Saves what `widget` shows now as build/renders/<name>.png, for a person to
// look at.
inline void saveRender(QWidget &widget, const QString &name)
{
    const QString dir = QStringLiteral(WALLET_BINARY_DIR "/renders");
    QDir().mkpath(dir);
    const QString file = dir + QLatin1Char('/') + name + QStringLiteral(".png");
    EXPECT_TRUE(widget.grab().save(file)) << file.toStdString();
}

class UiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        brevane_theme::applyTheme();
        ui::OverlayHost::setTimings({0, 0});
        BrevaneToast::setTimings({});
        window = std::make_unique<QWidget>();
        window->setFixedSize(1000, 600);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(40, 20, 40, 20);
        button = new QPushButton(QStringLiteral("Under the toast"), window.get());
        button->setFixedSize(300, 40);
        QObject::connect(button, &QPushButton::clicked, [this] { ++buttonClicks; });
        layout->addWidget(button, 0, Qt::AlignHCenter | Qt::AlignTop);
        auto *page = new QLabel(QStringLiteral("Wallet page content\nBalance 12.5 BRV"), window.get());
        page->setAlignment(Qt::AlignCenter);
        page->setStyleSheet(QStringLiteral("font-size: 28px; color: #ffffff;"));
        layout->addWidget(page, 1);
        host = ui::OverlayHost::attach(window.get());
        ui::OverlayHost::setPrimary(host);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override
    {
        window.reset();
        flush();
        ui::OverlayHost::setTimings({});
        BrevaneToast::setTimings({});
    }

    // Lets queued resumptions and deferred deletes run.
    static void flush() { testing_support::spinFor(20); }

    // A click at a point of the window, routed as a user's click would be.
    void clickAt(QPoint pos)
    {
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, pos);
        flush();
    }
    void clickOn(QWidget *w) { clickAt(w->mapTo(window.get(), w->rect().center())); }
    void pressEsc()
    {
        QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
        flush();
    }

    void render(const QString &name) { saveRender(*window, name); }

    std::unique_ptr<QWidget> window;
    ui::OverlayHost *host = nullptr;
    QPushButton *button = nullptr;
    int buttonClicks = 0;
};
