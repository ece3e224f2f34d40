/*
 * Shows the main window and checks its title, its 1000 by 600 size, fixed by equal minimum and
 * maximum, and the missing maximize button.
 */
#include <QTest>
#include <gtest/gtest.h>

#include "app/shell/MainWindow.h"

TEST(MainWindow, OpensFixedAndTitledOffscreen)
{
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Brevane Wallet"));
    EXPECT_EQ(window.size(), QSize(1000, 600));
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
}
