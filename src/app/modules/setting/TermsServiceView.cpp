/*
 * Supplies the wording of the terms of service and leaves its display to the base class. The
 * constructor passes a fixed title and the block list from document() to LegalDocumentView, and
 * adds nothing afterwards. The text is written out here in English and does not go through the
 * translation table, so a change of wording is made in this list.
 */
#include "app/modules/setting/TermsServiceView.h"

namespace {
using Block = LegalBlock;
} // namespace

// The header reads "Term & Service" while the entry that opens the pane
// reads "Terms & Service".
TermsServiceView::TermsServiceView(QWidget *parent) : LegalDocumentView(QStringLiteral("Term & Service"), document(), parent)
{
}

// Static because the constructor calls it while preparing the base class's arguments, when no
// member of this object may be relied on yet. It reads no state and builds a new list at each
// call, so it can also be called without a view.
QList<LegalBlock> TermsServiceView::document()
{
    // The blocks stand in reading order: an introduction, then five headings, each followed by its
    // two clauses. Numbers are typed in as text and nothing counts them, so a clause inserted
    // between 1.1 and 1.2 means renumbering the later ones by hand. The trailing spaces matter:
    // the one in "1.1 " separates the number from the clause's title, and the one at the end of a
    // source line keeps words apart where the compiler joins the literals, as in "are an "
    // followed by "agreement".
    return {
        Block::paragraph(
            {{QStringLiteral("These terms of service (\"Terms\") govern your use of Brevane Wallet and are an "
                             "agreement between you (\"User\") and Brevane. By installing or using the wallet you "
                             "accept these Terms; if you do not accept them, do not use the wallet.")}}),
        Block::heading(QStringLiteral("1. License and Use")),
        Block::numbered(
            QStringLiteral("1.1 "), QStringLiteral("License: "),
            QStringLiteral("Brevane grants you a limited, revocable, non-exclusive, non-transferable licence to use "
                           "the wallet for your personal, non-commercial purposes under these Terms.")),
        Block::numbered(
            QStringLiteral("1.2 "), QStringLiteral("Restrictions: "),
            QStringLiteral("you may not modify, distribute, sell or lease the wallet, reverse engineer it, or try to "
                           "extract its source code.")),
        Block::heading(QStringLiteral("2. Privacy")),
        Block::numbered(
            QStringLiteral("2.1 "), QStringLiteral("Privacy Policy: "),
            QStringLiteral("your use of the wallet is also governed by our Privacy Policy; by using the wallet you "
                           "consent to it.")),
        Block::numbered(
            QStringLiteral("2.2 "), QStringLiteral("Data Security: "),
            QStringLiteral("we protect the wallet and our services with industry-standard measures, but we cannot "
                           "guarantee absolute security.")),
        Block::heading(QStringLiteral("3. User Conduct")),
        Block::numbered(
            QStringLiteral("3.1 "), QStringLiteral("Responsibility: "),
            QStringLiteral("you keep your recovery phrase, PIN and other wallet credentials confidential and are "
                           "responsible for all activity under your wallet. Brevane never holds your keys: it cannot "
                           "recover a lost recovery phrase or reverse a transaction.")),
        Block::numbered(
            QStringLiteral("3.2 "), QStringLiteral("Prohibited Activities: "),
            QStringLiteral("you may not use the wallet for any illegal, unauthorised or prohibited purpose, or in "
                           "breach of any law that applies to you.")),
        Block::heading(QStringLiteral("4. Disclaimers and Limitation of Liability")),
        Block::numbered(
            QStringLiteral("4.1 "), QStringLiteral("Disclaimer of Warranties: "),
            QStringLiteral("the wallet is provided \"as is\" and \"as available\", without warranties of any kind, "
                           "express or implied.")),
        Block::numbered(
            QStringLiteral("4.2 "), QStringLiteral("Limitation of Liability: "),
            QStringLiteral("as far as the law allows, Brevane is not liable for any damages arising from your use "
                           "of the wallet or your inability to use it, including losses from transactions you make "
                           "or from lost credentials.")),
        Block::heading(QStringLiteral("5. Amendments and Termination")),
        Block::numbered(
            QStringLiteral("5.1 "), QStringLiteral("Amendments: "),
            QStringLiteral("we may change these Terms at any time; by continuing to use the wallet after a change "
                           "you accept the changed Terms.")),
        Block::numbered(
            QStringLiteral("5.2 "), QStringLiteral("Termination: "),
            QStringLiteral("we may suspend, restrict or end your access to our services at our discretion and "
                           "without notice. Your keys stay on your computer, so you keep control of your funds in "
                           "any case.")),
    };
}
