#pragma once
// The privacy policy pane of the settings screen; it keeps no state. Its two
// text builders serve the terms pane as well.
#include "app/modules/setting/LegalDocument.h"
#include "ui/theme/Typography.h"

class PrivacyPolicyView : public LegalDocumentView
{
    Q_OBJECT
public:
    explicit PrivacyPolicyView(QWidget *parent = nullptr);

    static QList<LegalBlock> document();

    // A heading in the primary colour.
    static QLabel *title(const QString &text, QWidget *context);
    // A paragraph in the large label style, wrapping to the pane's width.
    static QLabel *content(const QString &text, QWidget *context);
    static brevane_theme::TextStyle contentStyle();
    // The paragraph style in the primary colour.
    static brevane_theme::TextStyle leadInStyle();
};
