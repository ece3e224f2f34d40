/*
 * Hands the base a settings step for the icons, keeps the first two chain rows by position, and
 * sets `view` in `openHome()`, which has to run before `home()` is used.
 */
#include "HomeFixture.h"

#include "app/routing/Navigator.h"
#include "core/settings/InstallSettings.h"

namespace app_test {

HomeStoreTest::HomeStoreTest()
    : StoreAppTest([] {
          const QString closed = closedOrigin();
          for (const char *key : {"mainnetChainIcon", "polygonChainIcon"})
              InstallSettings::instance().setValue(QString::fromLatin1(key), closed + QStringLiteral("/icon.png"));
      })
{
    const QList<Chain> rows = run(db->getAllChain());
    mainnet = rows.at(0);
    polygon = rows.at(1);
}

QString HomeStoreTest::address(int n)
{
    // Zero-padded to 40 characters: n = 12 gives "0x", 38 zeros and "12".
    return QStringLiteral("0x%1").arg(n, 40, 10, QLatin1Char('0'));
}

HomeView *HomeStoreTest::openHome()
{
    // The old window goes before a new one is opened, so a test can call this again.
    window.reset();
    flush();
    openWindow();
    nav().push(QStringLiteral("/home"));
    view = qobject_cast<HomeView *>(nav().currentPage());
    EXPECT_NE(view, nullptr);
    EXPECT_TRUE(spinUntil([this] { return !home()->assets().isEmpty() && home()->chains().size() == 2; }));
    flush();
    return view;
}

qint64 HomeStoreTest::addWallet(const QString &name, int n)
{
    return run(db->addNewWallet(name, address(n), QStringLiteral("m"), QStringLiteral("k"), QStringLiteral("p")));
}

} // namespace app_test
