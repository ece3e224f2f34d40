/*
 * Supplies the wording of the privacy policy and the text styles shared by the legal panes. The
 * constructor passes the finished block list to LegalDocumentView, which does all the layout and
 * calls back into the static title, content and style functions here while it builds. Everything
 * but the constructor is static, so those functions can be used without a pane. Colours and fonts
 * are read from the current theme at each call and not stored.
 */
#include "app/modules/setting/PrivacyPolicyView.h"

#include <QLabel>

#include "ui/theme/ThemeData.h"
#include "ui/widgets/TextLabel.h"

namespace {
using brevane_theme::TextRole;
using Block = LegalBlock;
} // namespace

// document() runs before the base class is constructed, which works because it is static and
// touches no member.
PrivacyPolicyView::PrivacyPolicyView(QWidget *parent)
    : LegalDocumentView(QStringLiteral("Privacy Policy"), document(), parent)
{
}

// LegalDocumentView calls this for heading blocks only. Weight and colour are set on top of the
// theme's medium title style, so a change of that style's font carries over to the headings.
QLabel *PrivacyPolicyView::title(const QString &text, QWidget *context)
{
    const auto &t = brevane_theme::theme();
    QLabel *label = ui::textLabel(text, t.text(TextRole::titleMedium).withWeight(600).withColor(t.colorScheme.primary),
                                  context);
    // Without wrapping, a long heading such as "Information Sharing and Disclosure" would force a
    // minimum width on the whole scrolled column.
    label->setWordWrap(true);
    return label;
}

// Base of all body text: richParagraph starts from an empty label made here and then sets its
// HTML, and numberedPoint uses it for the number and turns the wrapping off again.
QLabel *PrivacyPolicyView::content(const QString &text, QWidget *context)
{
    QLabel *label = ui::textLabel(text, contentStyle(), context);
    label->setWordWrap(true);
    return label;
}

// The one source of the body style. The bullet dot takes its height from this font and its colour
// from this style, so a change here moves the dots along with the text.
brevane_theme::TextStyle PrivacyPolicyView::contentStyle()
{
    return brevane_theme::theme().text(TextRole::labelLarge);
}

// Derived from contentStyle() so that the two differ in colour alone. richParagraph uses nothing
// but the colour of this style; a font or weight set here would not show in the lead-ins.
brevane_theme::TextStyle PrivacyPolicyView::leadInStyle()
{
    return contentStyle().withColor(brevane_theme::theme().colorScheme.primary);
}

// The blocks appear in list order, one widget for each. Numbers are literal text, so adding or
// moving a numbered block means renumbering its neighbours by hand.
QList<LegalBlock> PrivacyPolicyView::document()
{
    // Spans are joined with nothing between them, so each has to carry its own spaces: "Personal
    // Information: " ends in one, and " website." begins with one. The argument order differs by
    // kind: numbered() takes the lead-in before the text, bulleted() after it. Both are strings,
    // so swapping them still compiles but colours the wrong part. The text is plain and gets
    // escaped later; HTML written here would show as literal characters. A span marked true is
    // only coloured and does not become a link.
    return {
        Block::paragraph(
            {{QStringLiteral("Brevane (\"we\", \"us\") makes Brevane Wallet, a self-custody desktop wallet, and "
                             "respects the privacy of everyone who uses it. This policy explains what information "
                             "is involved when you use the wallet and our related services, what we do with it and "
                             "what choices you have. By using Brevane Wallet you agree to this policy.")}}),
        Block::heading(QStringLiteral("Information We Collect")),
        Block::paragraph(
            {{QStringLiteral("Depending on how you use the wallet and our services, the following information may "
                             "reach us or the services the wallet connects to:")}}),
        Block::numbered(QStringLiteral("1. "), QStringLiteral("Personal Information: "),
                        QStringLiteral("your name, e-mail address and other contact details, only when you give them to us "
                                       "yourself, for example when you write to us or sign up for one of our services. The "
                                       "wallet itself asks for none of them.")),
        Block::numbered(
            QStringLiteral("2. "), QStringLiteral("Transaction Information: "),
            QStringLiteral("the amounts, wallet addresses and other details of the transactions you make on the "
                           "Brevane network. Transactions are recorded on a public blockchain where anyone can read "
                           "them, and the wallet sends your public addresses to the network's nodes and explorer "
                           "services to show your balances and history.")),
        Block::numbered(
            QStringLiteral("3. "), QStringLiteral("Device Information: "),
            QStringLiteral("the type of your device, device identifiers, your IP address and your operating system, "
                           "as they reach our servers when the wallet connects to them, for example to check for "
                           "updates.")),
        Block::heading(QStringLiteral("How We Use Your Information")),
        Block::paragraph({{QStringLiteral("We use the information we collect to:")}}),
        Block::bulleted(QStringLiteral("provide, maintain and improve our services, Brevane Wallet among them;")),
        Block::bulleted(QStringLiteral("process your transactions on the Brevane network and keep them secure;")),
        Block::bulleted(QStringLiteral("tell you about updates, news and other important information about our services.")),
        Block::heading(QStringLiteral("Information Sharing and Disclosure")),
        Block::paragraph(
            {{QStringLiteral("We do not sell, trade or otherwise pass on your personal information without your "
                             "consent, except as this policy describes or where the law requires it.")}}),
        Block::bulleted(QStringLiteral("trusted providers that help us run our services, such as hosting, network nodes and "
                                       "price data, may see information, and only to do that work for us."),
                        QStringLiteral("Service Providers: ")),
        Block::bulleted(
            QStringLiteral("we may disclose information where we must do so to meet a legal obligation or to answer "
                           "a lawful request of a public authority."),
            QStringLiteral("Legal Compliance: ")),
        Block::heading(QStringLiteral("Data Security")),
        Block::paragraph(
            {{QStringLiteral("Your recovery phrase, private keys and PIN never leave your computer: the wallet keeps "
                             "them there, encrypted, and nobody at Brevane can read or restore them. We take "
                             "reasonable measures to protect the information that does reach us, but no way of "
                             "sending or storing data is completely secure, and we cannot promise absolute "
                             "security.")}}),
        Block::heading(QStringLiteral("Your Choices and Rights")),
        Block::paragraph(
            {{QStringLiteral("You may ask us to access, correct or delete the personal information we hold about "
                             "you. You may also choose not to give us some information; some features may then not "
                             "be available to you.")}}),
        Block::heading(QStringLiteral("Changes to This Privacy Policy")),
        Block::paragraph(
            {{QStringLiteral("We may change this policy at any time. Changes take effect when the new version is "
                             "posted in the wallet or on the ")},
             {QStringLiteral("brevane.network"), true},
             {QStringLiteral(" website.")}}),
        Block::heading(QStringLiteral("Contact Us")),
        Block::paragraph(
            {{QStringLiteral("If you have questions about this policy or about your information, write to us at ")},
             {QStringLiteral("privacy@brevane.network"), true},
             {QStringLiteral(".")}}),
    };
}
