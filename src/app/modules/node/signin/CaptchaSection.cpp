/*
 * Builds the captcha rows of a dialog and links them to the controller through two member function
 * pointers, so different dialogs can share the rows while each handles its own edits and
 * submission. add() must come first, since show() uses the four widget pointers it fills in.
 */
#include "app/modules/node/signin/CaptchaSection.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/modules/node/NodeController.h"
#include "app/modules/node/signin/CaptchaBox.h"
#include "app/modules/node/signin/SignInParts.h"

namespace node_signin {

CaptchaSection CaptchaSection::add(QVBoxLayout *layout, NodeController *controller, Edit onCaptcha, Submit onSubmit)
{
    // The layout must already be installed on a widget, or this is null and the rows are created
    // without a parent.
    QWidget *parent = layout->parentWidget();
    QPointer<NodeController> node(controller);
    CaptchaSection section;
    section.box = new CaptchaBox(
        [node] {
            if (node)
                node->refreshCaptcha();
        },
        parent);
    layout->addWidget(section.box);
    section.field = textField(QStringLiteral("Enter Captcha"), QStringLiteral("captchaField"), parent);
    QObject::connect(section.field, &QLineEdit::textEdited, parent, [node, onCaptcha](const QString &text) {
        // The handlers live as long as the dialog, so each checks that the controller still
        // exists.
        if (node)
            (node->*onCaptcha)(text);
    });
    layout->addWidget(section.field);
    section.error = errorLine(parent);
    layout->addWidget(section.error);
    section.submit = submitButton(parent);
    QObject::connect(section.submit, &QPushButton::clicked, parent, [node, onSubmit] {
        if (node)
            (node->*onSubmit)();
    });
    layout->addWidget(section.submit);
    return section;
}

void CaptchaSection::show(const NodeController &controller, const QString &captcha, const QString &message, bool valid) const
{
    showText(field, captcha);
    box->show(controller.captchaLoaded(), controller.captchaImage(), controller.captchaError());
    error->setText(message);
    submit->setEnabled(valid);
}

} // namespace node_signin
