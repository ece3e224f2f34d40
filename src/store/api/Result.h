#pragma once
// The envelope of the maker's API: `status`, `message` and `data`.
#include <QJsonValue>
#include <QString>

struct Result
{
    bool status = false;
    QString message; // cut to outside_text::kMaxLength characters
    // The answer's "data" member when status is true; Undefined ("none")
    // otherwise and when the member is absent. A JSON null stays Null.
    QJsonValue data = QJsonValue(QJsonValue::Undefined);
    // The answer's HTTP status; 0 when no answer came.
    int httpStatus = 0;
    // No answer came within the request's time-out.
    bool timedOut = false;

    bool hasData() const { return !data.isUndefined(); }

    [[nodiscard]] static Result serverError()
    {
        return Result{false, QStringLiteral("Server Error"), QJsonValue(QJsonValue::Undefined)};
    }
};
