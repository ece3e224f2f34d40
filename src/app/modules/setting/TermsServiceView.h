#pragma once
// The terms of service pane of the settings screen; it keeps no state.
#include "app/modules/setting/LegalDocument.h"

class TermsServiceView : public LegalDocumentView
{
    Q_OBJECT
public:
    explicit TermsServiceView(QWidget *parent = nullptr);

    static QList<LegalBlock> document();
};
