// Numbers typed into the edit boxes and grid cells of the windows.
//
// An edit text is converted strictly, as desktop edit boxes convert their text: the whole
// text (spaces around it allowed) must be a decimal number with '.' as the separator and an
// optional exponent. Anything else stops the command with the platform's conversion
// message, "'TEXT' is not a valid floating point value". Unlike the file readers, which
// read a non-numeric token as 0, an edit text is never silently taken as 0.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mrs {

// The value of an edit text, or nullopt when the text is not a finite decimal number
// ("", "abc", "1,5", "12a", "inf", "nan", "0x10", "1e999" are all refused).
std::optional<double> editTextToFloat(std::string_view text);

// "'TEXT' is not a valid floating point value", with the text exactly as typed.
std::string notAValidFloatMessage(std::string_view text);

}  // namespace mrs
