/*
 * Holds the screens' English texts and answers lookups of them by key. The table is written as an
 * ordered list, wrapped in a map under its locale name, and then copied into a hash that the tr()
 * functions read. Each of these steps happens once, on first use, and the result is kept for the
 * life of the process, so no start-up call is needed. tr() with parameters runs on top of plain
 * tr(), so both treat an unknown key alike.
 */
#include "core/i18n/AppTranslation.h"

#include <QHash>

namespace AppTranslation {

namespace {
// Keys are matched exactly, letter case included, so Repeat_pin is found only with its capital R,
// and a caller that still uses a renamed key shows the bare key instead of a text. Keys have to
// stay unique: the list would hold a repeated one twice, while the hash made from it keeps the
// later text. Different keys may share a text, as profile and setting do.
Table englishTable()
{
    // Spaces and line breaks at the ends of a text count. The pieces srp_1 to srp_5 read as one
    // passage when set one after another, and without the space that ends srp_1 its word would run
    // into srp_2. Texts holding @num need the tr() with parameters; plain tr() returns them with
    // the mark still in.
    return {
        {QStringLiteral("create_wallet"), QStringLiteral("Create a new wallet")},
        {QStringLiteral("sign_in_with_seed"), QStringLiteral("Sign in with seed phrase")},
        {QStringLiteral("import_wallet"), QStringLiteral("Import Existing Wallet")},
        {QStringLiteral("welcome_brevane"), QStringLiteral("Brevane Wallet")},
        {QStringLiteral("support_line"),
         QStringLiteral("Support any token and access to the DApps of Brevane Blockchain ecosystem.")},
        {QStringLiteral("save_seed"), QStringLiteral("Keep these words safe")},
        {QStringLiteral("save_seed_waring"), QStringLiteral("No one can recover these words")},
        {QStringLiteral("save_seed_heading"), QStringLiteral("Your @num Word Phrase")},
        {QStringLiteral("seed_detail"),
         QStringLiteral("These words represent your private key. Write them down and never share with anyone.")},
        {QStringLiteral("copy_word"), QStringLiteral("Copy all words")},
        {QStringLiteral("skip_take_risk"), QStringLiteral("Skip, I'll take the risk")},
        {QStringLiteral("create_password"), QStringLiteral("Create a Password")},
        {QStringLiteral("password_detail"),
         QStringLiteral(
             "We will ask for it at each transaction. if you forget it, you will need to restore the wallet from the seed phrase")},
        {QStringLiteral("your_password"), QStringLiteral("Your Password")},
        {QStringLiteral("confirm_password"), QStringLiteral("Confirm Password")},
        {QStringLiteral("password_error"), QStringLiteral("Password must be at least 8 symbols")},
        {QStringLiteral("confirm_password_error"), QStringLiteral("Password must match")},
        {QStringLiteral("use_biometry"), QStringLiteral("Use Biometry for fast login")},
        {QStringLiteral("wallet"), QStringLiteral("Wallet")},
        {QStringLiteral("browser"), QStringLiteral("Browser")},
        {QStringLiteral("profile"), QStringLiteral("Setting")},
        {QStringLiteral("check_phrase"), QStringLiteral("I have written these down")},
        {QStringLiteral("check_phrase_header"), QStringLiteral("Please confirm your words")},
        {QStringLiteral("what_word"), QStringLiteral("What was Word @num?")},
        {QStringLiteral("enter_phrase"), QStringLiteral("Enter your seed phrase")},
        {QStringLiteral("enter_phrase_detail"),
         QStringLiteral("You can paste all words from the clipboard into the first box")},
        {QStringLiteral("paste_all"), QStringLiteral("Paste All")},
        {QStringLiteral("clear_all"), QStringLiteral("Clear All")},
        {QStringLiteral("seed_error"), QStringLiteral("The seed phrase is wrong")},
        {QStringLiteral("next"), QStringLiteral("Next")},
        {QStringLiteral("from_address"), QStringLiteral("From Address")},
        {QStringLiteral("send"), QStringLiteral("Send")},
        {QStringLiteral("to"), QStringLiteral("To")},
        {QStringLiteral("balance"), QStringLiteral("Balance")},
        {QStringLiteral("amount"), QStringLiteral("Amount")},
        {QStringLiteral("network_fee"), QStringLiteral("Network Fee")},
        {QStringLiteral("total_amount"), QStringLiteral("Total Amount")},
        {QStringLiteral("enter_password"), QStringLiteral("Enter password to continue")},
        {QStringLiteral("password"), QStringLiteral("Password")},
        {QStringLiteral("verify_send"), QStringLiteral("Verify to send assets")},
        {QStringLiteral("confirm"), QStringLiteral("Confirm")},
        {QStringLiteral("receive"), QStringLiteral("Receive")},
        {QStringLiteral("scan_address"), QStringLiteral("Scan address to Receive payment")},
        {QStringLiteral("no_transactions"), QStringLiteral("No Transactions")},
        {QStringLiteral("import_token"), QStringLiteral("Import Token")},
        {QStringLiteral("import_token_warning"),
         QStringLiteral(
             "There are many malicious tokens disguised as popular tokens. Make sure you trust a token before you import it.")},
        {QStringLiteral("token_address"), QStringLiteral("Token Address")},
        {QStringLiteral("add_token"), QStringLiteral("Add Token")},
        {QStringLiteral("token_decimal"), QStringLiteral("Token Decimal")},
        {QStringLiteral("token_symbol"), QStringLiteral("Token Symbol")},
        {QStringLiteral("token_name"), QStringLiteral("Token Name")},
        {QStringLiteral("add_wallet"), QStringLiteral("Add Wallet")},
        {QStringLiteral("create_new_account"), QStringLiteral("Create New Account")},
        {QStringLiteral("add_existing_account"), QStringLiteral("Add Existing Account")},
        {QStringLiteral("srp"), QStringLiteral("Secret Recovery Phrase (SRP)")},
        {QStringLiteral("change_password"), QStringLiteral("Change PIN")},
        {QStringLiteral("security"), QStringLiteral("Security")},
        {QStringLiteral("setting"), QStringLiteral("Setting")},
        {QStringLiteral("secret_recover_phrase"), QStringLiteral("Secret Recovery Phrase")},
        {QStringLiteral("authenticate"), QStringLiteral("Authenticate")},
        {QStringLiteral("new_password"), QStringLiteral("New Password")},
        {QStringLiteral("enter_new_password"), QStringLiteral("Enter New Password")},
        {QStringLiteral("enter_confirm_password"), QStringLiteral("Enter Confirm Password")},
        {QStringLiteral("scan_srp"), QStringLiteral("Scan SRP")},
        {QStringLiteral("copy_srp"), QStringLiteral("Copy SRP")},
        {QStringLiteral("remove_wallet"), QStringLiteral("Remove Wallet")},
        {QStringLiteral("surence_remove_wallet"), QStringLiteral("Are you sure to remove your wallet?")},
        {QStringLiteral("not_see_token"), QStringLiteral("Don't see your token?")},
        {QStringLiteral("deposits"), QStringLiteral("Deposits")},
        {QStringLiteral("time"), QStringLiteral("Time")},
        {QStringLiteral("status"), QStringLiteral("Status")},
        {QStringLiteral("trx_detail"), QStringLiteral("Transaction Detail")},
        {QStringLiteral("to_address"), QStringLiteral("To Address")},
        {QStringLiteral("trx_hash"), QStringLiteral("Transaction Hash")},
        {QStringLiteral("nonce"), QStringLiteral("Nonce")},
        {QStringLiteral("view_on_explorer"), QStringLiteral("View on Blockchain Explorer")},
        {QStringLiteral("phrase_copied"), QStringLiteral("@num word phrase copied to clipboard")},
        {QStringLiteral("forget_word"), QStringLiteral("I forget my words")},
        {QStringLiteral("set_pin"), QStringLiteral("Set PIN Code")},
        {QStringLiteral("set_pin_desc"), QStringLiteral("Let's secure your wallet with a PIN Code.")},
        {QStringLiteral("Repeat_pin"), QStringLiteral("Repeat PIN")},
        {QStringLiteral("Repeat_pin_desc"), QStringLiteral("Re-enter your PIN")},
        {QStringLiteral("pin_error"), QStringLiteral("PIN mismatch")},
        {QStringLiteral("name_this_wallet"), QStringLiteral("Name this wallet")},
        {QStringLiteral("wallet_name"), QStringLiteral("Wallet Name")},
        {QStringLiteral("enter_pin"), QStringLiteral("Enter Your Pin")},
        {QStringLiteral("enter_pin_desc"), QStringLiteral("Enter your PIN to continue")},
        {QStringLiteral("show_srp_1"), QStringLiteral("Never give these words to anyone, or enter them into any website. ")},
        {QStringLiteral("show_srp_2"), QStringLiteral("Any person or website asking for these words is likely a scammer. ")},
        {QStringLiteral("show_srp_3"),
         QStringLiteral("It is crucial you write all of these\n@num words down, in order, and keep them safe.")},
        {QStringLiteral("show_srp_4"), QStringLiteral("\n\nBrevane cannot recover these words.")},
        {QStringLiteral("srp_1"), QStringLiteral("The ")},
        {QStringLiteral("srp_2"), QStringLiteral("Secret Recovery Phrase (SRP)")},
        {QStringLiteral("srp_3"), QStringLiteral(" provides full access to your wallet and funds.\n\nBREVANE is a ")},
        {QStringLiteral("srp_4"), QStringLiteral("non-custodial wallet")},
        {QStringLiteral("srp_5"), QStringLiteral(". That means you're the owner of your SRP.")},
        {QStringLiteral("stopping_wallet_creation"), QStringLiteral("Do you want to stop?")},
        {QStringLiteral("stopping_wallet_creation_desc"),
         QStringLiteral("If you stop the process, you will have to repeat the entire process again.")},
        {QStringLiteral("remove_all_wallet"), QStringLiteral("Remove Wallets")},
    };
}
} // namespace

// The reference stays valid for the life of the process. A further locale would be one more entry
// in this map, but lookup() reads only the one named by kLocale.
const QMap<QString, Table> &translations()
{
    static const QMap<QString, Table> all{{kLocale, englishTable()}};
    return all;
}

} // namespace AppTranslation

namespace i18n {

namespace {
// Turns the ordered list into a hash, since finding a key in the list would mean walking its pairs
// at each call. The lambda runs once, when the static is first reached, and C++ makes other
// threads that arrive meanwhile wait for it to end.
const QHash<QString, QString> &lookup()
{
    static const QHash<QString, QString> map = [] {
        QHash<QString, QString> m;
        // value() returns the table by value, and the loop keeps that temporary alive until it
        // ends. A locale that is not in the map would give an empty table, and tr() would then
        // return each key as its text.
        for (const auto &[key, text] : AppTranslation::translations().value(AppTranslation::kLocale))
            m.insert(key, text);
        return m;
    }();
    return map;
}
} // namespace

QString tr(const QString &key)
{
    // The key is passed as the fallback too, so a missing entry shows up on the screen as its own
    // name: balance gives Balance, while no_such_key gives no_such_key.
    return lookup().value(key, key);
}

// Fills the marks in a text: save_seed_heading with num set to 12 goes from Your @num Word Phrase
// to Your 12 Word Phrase. A mark without an entry stays as it is, and an entry whose mark is not
// in the text changes nothing.
QString tr(const QString &key, const Params &params)
{
    QString text = tr(key);
    // Each pass searches the text as the earlier passes left it, so a mark inside an inserted
    // value is replaced too if a later entry names it. The search does not stop at word ends: an
    // entry n placed before num would turn @num into its value followed by um, so a longer name
    // has to come before a shorter one that begins it.
    for (const auto &[name, value] : params)
        text.replace(QLatin1Char('@') + name, value);
    return text;
}

} // namespace i18n
