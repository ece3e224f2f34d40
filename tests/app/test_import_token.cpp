// "/import-token" on the local network profile: the lookup of a contract
// address on the route's chain, its errors, the stored token row, the race of
// a late lookup, the paste icon, the whole flow through the widgets and
// pictures of the screen.
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "AppFixture.h"
#include "app/modules/import_token/ImportTokenController.h"
#include "app/routing/AppRoutes.h"
#include "app/routing/ControllerRegistry.h"
#include "core/eth/Address.h"
#include "support/Deploy.h"
#include "support/HeldNode.h"
#include "support/LocalNetwork.h"
#include "ui/assets/PaintedAnimation.h"
#include "ui/theme/ThemeData.h"
#include "ui/widgets/Header.h"
#include "ui/widgets/IconButton.h"

using app_test::flush;
using app_test::spinUntil;
using testing_support::LocalNetwork;

namespace {

const QString kNotValid = ImportTokenController::kAddressNotValid;
const QString kNotAContract = ImportTokenController::kNotAContract;
constexpr int kDeployer = 3; // a spare account of the profile

// Sends the deployment from the spare account and returns the new contract's address. `args` are
// the constructor arguments and must match the named contract: NamelessToken takes two, the others
// three.
QString deployToken(const char *contract, const ethabi::Value::List &args)
{
    return testing_support::deployTestContract(LocalNetwork::shared().chain(), QString::fromLatin1(contract), args,
                                               kDeployer);
}

// Contracts deployed once for the whole program.
struct Contracts
{
    QString token;    // "Import Me" / "IMP", 18 decimals
    QString six;      // "Six Dollars" / "SIX", 6 decimals
    QString nameless; // a symbol but no name()
};

// The static inside is filled on the first call and kept until the program ends, so later tests
// reuse the same three addresses. The braces are evaluated from left to right, so the deployments
// go out one after another, in the order of the fields.
const Contracts &contracts()
{
    static const Contracts deployed{
        deployToken("TestToken", {"Import Me", "IMP", BigInt(1000)}),
        deployToken("SixDecimalToken", {"Six Dollars", "SIX", BigInt(1000)}),
        deployToken("NamelessToken", {"NN", BigInt(1000)}),
    };
    return deployed;
}

// The mixed-case spelling of an address. The tests type this form to show that the spelling of the
// input does not reach the stored row.
QString checksummed(const QString &address)
{
    return eth::Address::parse(address).toChecksumHex();
}

// A node in front of the profile's chain that holds every call to one
// contract until released, so that lookup can be made to finish last.
testing_support::HeldNode::Held callsTo(QString contract)
{
    // The contract is captured by value because the filter is used long after callsTo has
    // returned. Only eth_call requests whose "to" is this contract match, in upper or lower case;
    // lookups of other tokens pass straight through, which lets a later lookup overtake a held
    // one.
    return [contract](const QString &method, const QJsonArray &params) {
        return method == QLatin1String("eth_call")
               && params.at(0).toObject().value(QStringLiteral("to")).toString().compare(contract, Qt::CaseInsensitive) == 0;
    };
}

// Each test starts with the window open on the home page and the import screen not yet pushed. The
// usual path is open(), then enter(), then a look at the controller, the widgets and the token
// table.
class ImportTokenTest : public app_test::StoreAppTest
{
protected:
    ImportTokenTest() : StoreAppTest([] { LocalNetwork::shared().useSettings(); })
    {
        // Deployed before the window opens, so the cost of the first call does not fall into one
        // of the timed waits of a test.
        contracts();
        openWindow();
        // The home page lies under the import screen, so closing the screen after an import has a
        // route to return to, which the tests check.
        nav().push(app_routes::home);
        firstChain = run(db->getAllChain()).first();
    }

    // Pushes the screen with `chain` as its argument, as the home screen does.
    ImportTokenController *open(const Chain &chain)
    {
        // The chain travels as the route's argument, so a test can send the lookups to another
        // node by passing a copy with a changed RPC address. The returned controller belongs to
        // the page just pushed and should not be used once that page is closed.
        nav().push(app_routes::importToken, QVariant::fromValue(chain));
        flush();
        return ControllerRegistry::instance().find<ImportTokenController>();
    }
    ImportTokenController *open() { return open(firstChain); }

    // Types `text` and waits until its lookup (if any) has answered.
    static void enter(ImportTokenController *c, const QString &text)
    {
        c->onChangeAddress(text);
        // Input that needs no lookup passes at once. For the rest this relies on onChangeAddress
        // setting the running status before it returns; if it were set later, the wait would end
        // on the old status.
        ASSERT_TRUE(spinUntil([c] { return c->statusText() != ImportTokenController::kLookupRunning; }));
    }

    // name, ticker, icon, decimals, active flag, price, chain id of the rows
    // of one contract.
    QList<QStringList> tokenRows(const QString &contract)
    {
        // The columns are in the order the expected rows are written in, so the two must be
        // changed together. An empty icon column reads back as the text "NULL", and a contract
        // without a row gives an empty list.
        return rows(QStringLiteral("SELECT tokenName, tokenTicker, tokenIcon, tokenDecimal, tokenIsActivate,"
                                   " tokenPriceUSD, tokenChainId FROM token WHERE tokenContract = '%1'")
                        .arg(contract));
    }

    // Searches only the current page, so a widget of the same name on the home page underneath is
    // not found. The result is nullptr when there is no page or no match.
    template <typename T>
    T *widget(const QString &name)
    {
        return nav().currentPage() ? nav().currentPage()->findChild<T *>(name) : nullptr;
    }
    // The value label has the same name in each detail row, so the row is found first and the
    // label inside it second. A missing row gives an empty string.
    QString detailValue(const QString &row)
    {
        QWidget *box = widget<QWidget>(row);
        QLabel *value = box ? box->findChild<QLabel *>(QStringLiteral("detailValue")) : nullptr;
        return value ? value->text() : QString();
    }

    Chain firstChain;
};

TEST_F(ImportTokenTest, LooksTheTrimmedAddressUpOnTheRoutesChain)
{
    ImportTokenController *c = open();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->chain(), firstChain);
    const Contracts &k = contracts();
    // Empty or blank input is no error and shows no message. "0x12" is too short, and the 40
    // letters g have the right length but are not hex digits. The funded account is a well-formed
    // address without a contract, and the token without name() gets the same message as that
    // account.
    const struct
    {
        QString input;
        QString status;
        QString name;
        QString symbol;
        int decimals;
    } cases[] = {
        {"  " + k.token + "\n", "", "Import Me", "IMP", 18},
        {checksummed(k.six), "", "Six Dollars", "SIX", 6},
        {k.six.mid(2).toUpper(), "", "Six Dollars", "SIX", 6},
        {"", "", "", "", 0},
        {" ", "", "", "", 0},
        {"0x12", kNotValid, "", "", 0},
        {"0x" + QString(40, QLatin1Char('g')), kNotValid, "", "", 0},
        {LocalNetwork::shared().fundedAddress(), kNotAContract, "", "", 0},
        {k.nameless, kNotAContract, "", "", 0},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.input.toStdString());
        // Every case starts with another token shown, which it must replace.
        enter(c, k.token);
        // Proves that the earlier token really was shown; without this, the empty results expected
        // below could also come from a screen that had not shown anything yet.
        ASSERT_TRUE(c->isValidToken());
        enter(c, tc.input);
        // The expected name decides both the controller and the widget checks, so a new failing
        // case has to leave its name empty.
        const bool found = !tc.name.isEmpty();
        EXPECT_EQ(c->statusText(), tc.status);
        EXPECT_EQ(c->isValidToken(), found);
        EXPECT_EQ(c->tokenName(), tc.name);
        EXPECT_EQ(c->tokenSymbol(), tc.symbol);
        EXPECT_EQ(c->tokenDecimal(), tc.decimals);
        // What the screen shows follows.
        EXPECT_EQ(widget<QPushButton>(QStringLiteral("addTokenButton"))->isEnabled(), found);
        // Pasting is offered exactly while no token is shown, the opposite of the add button.
        EXPECT_EQ(widget<QWidget>(QStringLiteral("pasteButton"))->isEnabled(), !found);
        EXPECT_EQ(widget<QWidget>(QStringLiteral("statusCard"))->isVisible(), !tc.status.isEmpty());
        EXPECT_EQ(widget<QWidget>(QStringLiteral("tokenName"))->isVisible(), found);
        // The decimals row is read only for a found token and the status text only when there is
        // one. Empty input has neither, so its hidden card is the whole result.
        if (found)
            EXPECT_EQ(detailValue(QStringLiteral("tokenDecimal")), QString::number(tc.decimals));
        else if (!tc.status.isEmpty())
            EXPECT_EQ(widget<QLabel>(QStringLiteral("statusText"))->text(), tc.status);
    }
}

TEST_F(ImportTokenTest, StoresTheTokenLowerCasedOnTheChainAndCloses)
{
    const Contracts &k = contracts();
    const struct
    {
        QString input;
        QString contract;
        QStringList row;
    } cases[] = {
        {" " + checksummed(k.token) + "\n", k.token, {"Import Me", "IMP", "NULL", "18", "1", "0", "9898"}},
        // Typed without "0x": still one spelling per contract.
        {k.six.mid(2), k.six, {"Six Dollars", "SIX", "NULL", "6", "1", "0", "9898"}},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.input.toStdString());
        // A successful addToken closes the screen, so each round needs a new page and the
        // controller that goes with it.
        ImportTokenController *c = open();
        enter(c, tc.input);
        ASSERT_TRUE(c->isValidToken());
        EXPECT_TRUE(run(c->addToken()));
        EXPECT_EQ(nav().currentRoute(), app_routes::home);
        // The whole list is compared, so a second row for the same contract under another spelling
        // would fail here too.
        EXPECT_EQ(tokenRows(tc.contract), QList<QStringList>{tc.row});
        // The home screen's asset list now carries it.
        bool listed = false;
        // The table is read again through the call that lists assets, because a row that is stored
        // but not listed would stay out of the user's sight. The address must match the lower-case
        // spelling exactly.
        for (const AssetsModel &asset : run(db->getAllAssets()))
            listed = listed || asset.contractAddress == tc.contract;
        EXPECT_TRUE(listed);
    }
}

TEST_F(ImportTokenTest, ReimportKeepsChainPriceAndActivation)
{
    const QString token = contracts().token;
    // A row that differs from the contract in each column the import could touch: other name,
    // ticker, icon and decimals, switched off, priced at 1.25 and on chain 137.
    exec(QStringLiteral("INSERT INTO token (tokenContract, tokenName, tokenTicker, tokenIcon, tokenDecimal,"
                        " tokenIsActivate, tokenPriceUSD, tokenChainId) VALUES ('%1', 'Old', 'OLD', 'old.png', 9, 0,"
                        " '1.25', '137')")
             .arg(token));
    ImportTokenController *c = open();
    enter(c, token);
    ASSERT_TRUE(run(c->addToken()));
    // Name, ticker, icon and decimals now come from the contract, while the switch 0, the price
    // 1.25 and chain 137 are kept, although the screen was opened on chain 9898. One row in the
    // list means that the old one was updated.
    EXPECT_EQ(tokenRows(token), (QList<QStringList>{{"Import Me", "IMP", "NULL", "18", "0", "1.25", "137"}}));
}

TEST_F(ImportTokenTest, OnlyTheLookupOfTheAddressShownCounts)
{
    const Contracts &k = contracts();
    // The token's lookup is held and finishes last, after the field moved on.
    const struct
    {
        QString then;
        QString status;
        QString name;
    } cases[] = {
        {k.six, "", "Six Dollars"},
        {"", "", ""},
        {"0x12", kNotValid, ""},
    };
    for (const auto &tc : cases) {
        SCOPED_TRACE(tc.then.toStdString());
        testing_support::HeldNode held(LocalNetwork::shared().chain().rpcUrl(), callsTo(k.token));
        Chain chain = firstChain;
        // Only the copy points at the holding node, so firstChain stays as it was for the next
        // round.
        chain.primaryRPCUrl = held.url();
        ImportTokenController *c = open(chain);
        c->onChangeAddress(k.token);
        // The request must have reached the node before the field changes; otherwise the first
        // lookup might not have started, and there would be no late answer to test.
        ASSERT_TRUE(spinUntil([&held] { return held.heldCalls() > 0; }));
        enter(c, tc.then);
        held.release();
        // name(), symbol() and decimals() answered: the late answer is in.
        ASSERT_TRUE(spinUntil([&held] { return held.answeredHeldCalls() == 3; }));
        // A wait that is meant to run out: for 500 ms the late answer gets its chance to overwrite
        // the screen, and the name of the overtaken token must not appear.
        EXPECT_FALSE(spinUntil([c] { return c->tokenName() == "Import Me"; }, 500));
        EXPECT_EQ(c->statusText(), tc.status);
        EXPECT_EQ(c->tokenName(), tc.name);
        EXPECT_EQ(c->isValidToken(), !tc.name.isEmpty());
        // Closes the page, so the next round starts with a controller that knows nothing of this
        // one.
        nav().back();
    }

    // While the lookup of a new address runs, the previous token is gone and
    // cannot be stored under the new address.
    testing_support::HeldNode held(LocalNetwork::shared().chain().rpcUrl(), callsTo(k.token));
    Chain chain = firstChain;
    chain.primaryRPCUrl = held.url();
    ImportTokenController *c = open(chain);
    enter(c, k.six);
    ASSERT_TRUE(c->isValidToken());
    c->onChangeAddress(k.token);
    ASSERT_TRUE(spinUntil([&held] { return held.heldCalls() > 0; }));
    EXPECT_EQ(c->statusText(), ImportTokenController::kLookupRunning);
    EXPECT_FALSE(c->isValidToken());
    EXPECT_FALSE(widget<QPushButton>(QStringLiteral("addTokenButton"))->isEnabled());
    // Called directly because the button is disabled: the controller has to refuse by itself,
    // return false and leave the screen open. Neither the old token nor the new address may leave
    // a row.
    EXPECT_FALSE(run(c->addToken()));
    EXPECT_EQ(nav().currentRoute(), app_routes::importToken);
    EXPECT_TRUE(tokenRows(k.token).isEmpty());
    EXPECT_TRUE(tokenRows(k.six).isEmpty());
}

TEST_F(ImportTokenTest, PasteIconTakesTheClipboardUntilATokenIsShown)
{
    const Contracts &k = contracts();
    ImportTokenController *c = open();
    auto *paste = widget<ui::IconButton>(QStringLiteral("pasteButton"));
    auto *field = widget<QLineEdit>(QStringLiteral("tokenAddressField"));

    // An emptied clipboard gives the error message, unlike an emptied field, which shows none. The
    // user pressed a button here and gets an answer.
    QGuiApplication::clipboard()->clear();
    click(paste);
    ASSERT_TRUE(spinUntil([c] { return !c->statusText().isEmpty(); }));
    EXPECT_EQ(c->statusText(), kNotValid);

    // The line break stands for text copied with stray white space. It may stay in the field,
    // which is why the comparisons trim the text, but it must not spoil the lookup.
    QGuiApplication::clipboard()->setText(k.token + "\n");
    click(paste);
    ASSERT_TRUE(spinUntil([c] { return c->isValidToken(); }));
    EXPECT_EQ(c->tokenSymbol(), "IMP");
    EXPECT_EQ(field->text().trimmed(), k.token);
    EXPECT_FALSE(paste->isEnabled());
    EXPECT_EQ(paste->tint(), brevane_theme::theme().colorScheme.onSurface);

    // Disabled on screen, and the controller ignores it too.
    QGuiApplication::clipboard()->setText(k.six);
    // Goes past the disabled icon straight to the controller. The clipboard holds a different
    // valid token, so a paste that got through would change the symbol to SIX.
    run(c->onPaste());
    flush();
    EXPECT_EQ(c->addressText().trimmed(), k.token);
    EXPECT_EQ(c->tokenSymbol(), "IMP");
}

TEST_F(ImportTokenTest, ImportsAFreshTokenThroughTheScreen)
{
    // Deployed for this test alone, so nothing else has looked it up or stored it, and the row
    // found at the end can only come from this run through the screen.
    const QString fresh = deployToken("TestToken", {"Fresh Coin", "FRC", BigInt(5)});
    nav().push(app_routes::importToken, QVariant::fromValue(firstChain));
    flush();
    EXPECT_EQ(widget<QLabel>(QStringLiteral("chainName"))->text(), "Mainnet");
    auto *field = widget<QLineEdit>(QStringLiteral("tokenAddressField"));
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->hasFocus());
    auto *add = widget<QPushButton>(QStringLiteral("addTokenButton"));
    EXPECT_FALSE(add->isEnabled());

    // Types all 42 characters one by one, so the field holds many incomplete addresses on the way.
    // Only the full one can lead to the token the next wait looks for.
    QTest::keyClicks(field, checksummed(fresh));
    ASSERT_TRUE(spinUntil([this] {
        QWidget *name = widget<QWidget>(QStringLiteral("tokenName"));
        return name && name->isVisible();
    }));
    EXPECT_EQ(detailValue(QStringLiteral("tokenName")), "Fresh Coin");
    EXPECT_EQ(detailValue(QStringLiteral("tokenSymbol")), "FRC");
    EXPECT_EQ(detailValue(QStringLiteral("tokenDecimal")), "18");
    EXPECT_TRUE(add->isEnabled());

    click(add);
    // The click returns before the token is stored and the page closed, so the test waits for the
    // home route and only then reads the table.
    ASSERT_TRUE(spinUntil([this] { return nav().currentRoute() == app_routes::home; }));
    EXPECT_EQ(tokenRows(fresh), (QList<QStringList>{{"Fresh Coin", "FRC", "NULL", "18", "1", "0", "9898"}}));
}

TEST_F(ImportTokenTest, Renders)
{
    const Contracts &k = contracts();
    // Holds the lookup of this one token, so the picture of the running lookup can be taken
    // without racing the answer. The other addresses used here pass through.
    testing_support::HeldNode node(LocalNetwork::shared().chain().rpcUrl(), callsTo(k.six));
    Chain chain = firstChain;
    chain.primaryRPCUrl = node.url();
    ImportTokenController *c = open(chain);
    // Sets the painted animations to the same point, so a picture does not depend on when it was
    // taken. They are searched for on each call because a new state may bring new ones.
    const auto freeze = [this] {
        for (ui::PaintedAnimation *a : window->findChildren<ui::PaintedAnimation *>())
            a->setProgress(0.3);
        flush();
    };
    freeze();
    // The header at the top of the screen, as on the send screen.
    QWidget *page = window->navigator()->currentPage();
    EXPECT_EQ(page->findChild<ui::Header *>()->mapTo(page, QPoint()).y(), 0);
    app_test::saveRender(*window, QStringLiteral("import_token_empty"));

    c->onChangeAddress(k.six);
    ASSERT_TRUE(spinUntil([&node] { return node.heldCalls() > 0; }));
    freeze();
    app_test::saveRender(*window, QStringLiteral("import_token_lookup"));

    // The held lookup is still open at this point; the new address takes over the screen without
    // waiting for it, as the race test above requires.
    enter(c, LocalNetwork::shared().fundedAddress());
    freeze();
    app_test::saveRender(*window, QStringLiteral("import_token_error"));

    enter(c, k.token);
    app_test::saveRender(*window, QStringLiteral("import_token_found"));
}

} // namespace
