#pragma once
// The UI fixture with the PIN sheet on top of the overlay stack at hand:
// find it and type on its pad as a user would. The stored-PIN source is
// reset after each test.
#include "UiFixture.h"
#include "ui/pin/PasswordManager.h"
#include "ui/pin/PinKeyboard.h"
#include "ui/pin/PinSheets.h"

class PinUiTest : public UiTest
{
protected:
    void TearDown() override
    {
        PasswordManager::instance().setStoredPinSource({});
        UiTest::TearDown();
    }

    ui::PinSheet *sheet() const { return host->top() ? qobject_cast<ui::PinSheet *>(host->top()->content()) : nullptr; }

    void type(const QString &digits)
    {
        ui::PinSheet *s = sheet();
        ASSERT_NE(s, nullptr);
        for (QChar c : digits)
            clickOn(s->keyboard()->digitKey(c.digitValue()));
    }
};
