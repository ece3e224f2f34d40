#pragma once
// The text of a caught exception, as log lines and error messages show it.
// It is cut to outside_text::kMaxErrorLength characters: an error built from
// outside text that was not quoted through outside_text::excerpt() still
// never carries megabytes into a toast, a stored row or the log.
#include <QString>

#include <exception>

#include "core/common/OutsideText.h"

[[nodiscard]] inline QString errorText(const std::exception &error)
{
    return outside_text::boundedUtf8(error.what(), outside_text::kMaxErrorLength);
}
