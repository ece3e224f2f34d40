/*
 * Compares the URLs that the AppConst builders return with strings written out in full. The
 * builders take their origins, API key and contract address from InstallSettings, so the fixture
 * writes known values before each test, and two tests overwrite one of them to see it take effect.
 * Well-formed values must reach the URL unchanged, free text must be percent-encoded, and a value
 * that fails its check must give an empty string in place of a URL.
 */
#include <gtest/gtest.h>

#include "core/settings/InstallSettings.h"
#include "store/api/AppConst.h"
#include "support/TempRoot.h"

namespace {

const QString kAddr = QStringLiteral("0x00000000000000000000000000000000000000aa");
const QString kToken = QStringLiteral("0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAed"); // checksummed, kept as given
const QString kNft = QStringLiteral("0x1111111111111111111111111111111111111111");
// 66 characters: "0x" and 64 hex digits. The rejection test takes left(65) of it to be one digit
// short.
const QString kHash = QStringLiteral("0x") + QString(64, QLatin1Char('e'));

class AppConstTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings object is shared by all tests, so every value is written anew here; a test
        // that overwrites one can't leave it to the next.
        auto &s = InstallSettings::instance();
        s.setValue(QStringLiteral("explorerOrigin"), QStringLiteral("https://ex.test"));
        s.setValue(QStringLiteral("polygonExplorerApiOrigin"), QStringLiteral("https://poly.test"));
        s.setValue(QStringLiteral("polygonExplorerApiKey"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234567"));
        s.setValue(QStringLiteral("makerApiOrigin"), QStringLiteral("https://maker.test"));
        s.setValue(QStringLiteral("ipInfoOrigin"), QStringLiteral("https://ip.test"));
        s.setValue(QStringLiteral("nftContractAddress"), kNft);
    }
    // As a member it is constructed before SetUp() runs, so it is in place when the settings are
    // written.
    testing_support::TempRoot root;
};

} // namespace

TEST_F(AppConstTest, BuildsExactUrlsForValidValues)
{
    // The builders run while this array is filled, so the settings must already be written. An
    // empty search text keeps its parameter, ending the URL in "search=", and the colons of an
    // IPv6 address stay unescaped in the path.
    const std::pair<QString, QString> cases[] = {
        {AppConst::getCoinTransaction(kAddr),
         "https://ex.test/api/v2/addresses/" + kAddr + "/transactions?filter=to%20%7C%20from"},
        {AppConst::getTokenTransaction(kAddr, kToken),
         "https://ex.test/api/v2/addresses/" + kAddr
             + "/token-transfers?type=ERC-20&filter=to%20%7C%20from&token=" + kToken},
        {AppConst::getTrxDetail(kHash), "https://ex.test/api/v2/transactions/" + kHash},
        {AppConst::getMATICTrx(kAddr),
         "https://poly.test/api?module=account&action=txlist&address=" + kAddr
             + "&startblock=0&endblock=99999999&page=1&offset=200&sort=desc&apikey=ABCDEFGHIJKLMNOPQRSTUVWXYZ01234567"},
        {AppConst::getMATICTokenTrx(kAddr, kToken),
         "https://poly.test/api?module=account&action=tokentx&contractaddress=" + kToken + "&address=" + kAddr
             + "&startblock=0&endblock=99999999&page=1&offset=200&sort=desc&apikey=ABCDEFGHIJKLMNOPQRSTUVWXYZ01234567"},
        {AppConst::getNFTTransactionDetail(QStringLiteral("42")),
         "https://ex.test/api/v2/tokens/" + kNft + "/instances/42/transfers"},
        {AppConst::getClaim(QStringLiteral("3"), QStringLiteral("node-17")),
         QStringLiteral("https://maker.test/api/v1/reports/payments?page=3&items_per_page=10&search=node-17")},
        {AppConst::getClaim(QStringLiteral("1"), QString()),
         QStringLiteral("https://maker.test/api/v1/reports/payments?page=1&items_per_page=10&search=")},
        {AppConst::ipInfoUrl(QStringLiteral("8.8.4.4")), QStringLiteral("https://ip.test/8.8.4.4/json")},
        {AppConst::ipInfoUrl(QStringLiteral("2001:db8::1")), QStringLiteral("https://ip.test/2001:db8::1/json")},
    };
    for (const auto &[built, expected] : cases)
        EXPECT_EQ(built, expected);
}

TEST_F(AppConstTest, EncodesFreeTextAndTheApiKey)
{
    // "é" is escaped as its two UTF-8 bytes, %C3%A9. Left raw, "&page=9" would add a second page
    // parameter and "#" would cut the rest off as a fragment.
    EXPECT_EQ(
        AppConst::getClaim(QStringLiteral("2"), QStringLiteral("a b&page=9/é#x")),
        QStringLiteral(
            "https://maker.test/api/v1/reports/payments?page=2&items_per_page=10&search=a%20b%26page%3D9%2F%C3%A9%23x"));
    // The key comes from the settings, not from a caller, yet is encoded as well; raw, it would
    // add a second "sort" after the "sort=desc" already there.
    InstallSettings::instance().setValue(QStringLiteral("polygonExplorerApiKey"), QStringLiteral("K&sort=asc"));
    EXPECT_TRUE(AppConst::getMATICTrx(kAddr).endsWith(QStringLiteral("&apikey=K%26sort%3Dasc")));
}

TEST_F(AppConstTest, RejectsValuesThatFailTheirCheck)
{
    // Most entries break a single rule. left(41) plus "/" and "00" plus mid(2) keep the right
    // length, so a length check alone would pass them. The last one is kToken with its final "d"
    // in upper case, which breaks the mixed-case checksum.
    const QString badAddresses[] = {QString(),
                                    QStringLiteral("0x123"),
                                    kAddr + QStringLiteral("0"),
                                    QStringLiteral("0x00000000000000000000000000000000000000zz"),
                                    kAddr.left(41) + QStringLiteral("/"),
                                    kAddr + QStringLiteral("?x=1"),
                                    QStringLiteral(" ") + kAddr,
                                    QStringLiteral("00") + kAddr.mid(2),
                                    QStringLiteral("0x5aAeb6053F3E94C9b9A09f33669435E7Ef1BeAeD")}; // bad checksum
    for (const QString &bad : badAddresses) {
        SCOPED_TRACE(bad.toStdString());
        // Where a builder takes two addresses, the bad one is tried in each place beside a good
        // one, so neither check can hide behind the other.
        EXPECT_EQ(AppConst::getCoinTransaction(bad), QString());
        EXPECT_EQ(AppConst::getTokenTransaction(bad, kToken), QString());
        EXPECT_EQ(AppConst::getTokenTransaction(kAddr, bad), QString());
        EXPECT_EQ(AppConst::getMATICTrx(bad), QString());
        EXPECT_EQ(AppConst::getMATICTokenTrx(bad, kToken), QString());
        EXPECT_EQ(AppConst::getMATICTokenTrx(kAddr, bad), QString());
    }
    // kAddr is well-formed hex but has 42 characters where a hash has 66.
    for (const QString &bad : {QString(), kHash.left(65), kHash + QStringLiteral("/../x"), kAddr}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_EQ(AppConst::getTrxDetail(bad), QString());
    }
    // One list serves both token ids and page numbers. The 79 nines are one digit more than the
    // largest 256-bit number has, which is 78.
    for (const QString &bad : {QString(), QStringLiteral("12a"), QStringLiteral("-1"), QStringLiteral("1/../2"),
                               QStringLiteral("1 "), QStringLiteral("1&x=2"), QString(79, QLatin1Char('9'))}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_EQ(AppConst::getNFTTransactionDetail(bad), QString());
        EXPECT_EQ(AppConst::getClaim(bad, QStringLiteral("x")), QString());
    }
    // "fe80::1%eth0" has a scope id, whose bare "%" would start a broken escape in the path; 256
    // is one above what an IPv4 part can hold.
    for (const QString &bad : {QString(), QStringLiteral("not-an-ip"), QStringLiteral("1.2.3.4/../admin"),
                               QStringLiteral("fe80::1%eth0"), QStringLiteral("1.2.3.4/24"), QStringLiteral("1.2.3.256")}) {
        SCOPED_TRACE(bad.toStdString());
        EXPECT_EQ(AppConst::ipInfoUrl(bad), QString());
    }
    // The token id "1" is valid, so only the contract address from the settings can cause the
    // empty answer.
    InstallSettings::instance().setValue(QStringLiteral("nftContractAddress"), QStringLiteral("0xnope"));
    EXPECT_EQ(AppConst::getNFTTransactionDetail(QStringLiteral("1")), QString());
}
