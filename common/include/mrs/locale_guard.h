// Programs with windows call this right after creating their application object: Qt
// switches the C library to the user's locale, and every number in the suite's files and
// windows uses '.' as the decimal separator.
#pragma once

namespace mrs {
void useCNumericLocale();
}
